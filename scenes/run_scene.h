#pragma once
#include "scenes/arcs.h"
#include "scenes/kit.h"

namespace af {

class Main;
class ModuleManager;
class player2;
class generator;

// What an arc's own part is built onto: the scope of the scene's build and the run's
// principal objects, all built by then.
struct RunScene {
    kit::Scope& scope;
    const ArcSettings& arc;
    const RunTemplates& templates;
    const RunSounds& sounds;
    SceneObject& canvas;      // the UI root
    SceneObject& player;      // holds the controller, the avatar, guns and shield
    Main& controller;
    ModuleManager& modules;
    player2& avatar;
    generator& spawner;
    SceneObject& gameOver;    // the end panel, inactive until the run ends
};

}  // namespace af
