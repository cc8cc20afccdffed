#pragma once
#include "scenes/kit.h"

// What every full-screen menu of the shell starts with.
namespace af::screen {

// A camera that clears to the game's background.
void camera(kit::Scope& s);
// The UI root "Canvas" over a flat background that takes no pointer.
SceneObject& canvas(kit::Scope& s, Color background = palette::kBackground);
// The "Label" child of a kit button.
SceneObject& labelOf(Button& b);
// The resume point of the scene being built: a later launch comes back to it, and its L
// key opens the map.
void addResumePoint(Engine& e);
// Records the scene a later launch opens ("LVL"), as soon as `on` is shown.
void recordLaunchScene(SceneObject& on, const char* scene);

}  // namespace af::screen
