#pragma once

namespace af {
class Engine;

// Build index 0: the title, the language choice and the start button.
void buildLaunch(Engine& e);
}  // namespace af
