#pragma once

namespace af {
class Engine;

// Registers every scene of the game by name and build index.
void registerScenes(Engine& engine);
// The scene a plain start opens: build index 0.
const char* firstScene();
}  // namespace af
