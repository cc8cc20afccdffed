#pragma once

namespace af {
class Engine;

// Build index 4, "Tutorial": a short, gentle run whose end screen gives one message per
// try and, after the third, hands over to the boot screen.
void buildTutorial(Engine& e);
}  // namespace af
