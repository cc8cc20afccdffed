#pragma once

namespace af {
class Engine;

// Registers every scene of the game by name and build index.
void registerScenes(Engine& engine);
// The scene a plain start opens.
const char* firstScene();
}  // namespace af
