#pragma once
#include <string>

namespace af {
class Engine;

// Registers every scene of the game by name and build index.
void registerScenes(Engine& engine);
// The scene a plain start opens: build index 0.
const char* firstScene();
// The scenes that are runs, the ones recorded: every arc and the tutorial.
bool isRunScene(const std::string& name);
}  // namespace af
