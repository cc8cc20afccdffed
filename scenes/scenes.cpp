#include "scenes/scenes.h"

#include "platform/core/engine.h"
#include "scenes/explorer.h"
#include "scenes/lounge.h"
#include "scenes/main_menu.h"
#include "scenes/run_scene.h"

namespace af {

namespace {
constexpr const char* kRunScene = "arc_TEMP0";
constexpr int kRunSceneIndex = 2;
}  // namespace

void registerScenes(Engine& engine) {
    engine.registerScene(kRunScene, kRunSceneIndex, [](Engine& e) {
        RunSceneSettings s;
        s.arcId = kRunScene;
        buildRunScene(e, s);
    });
    engine.registerScene("MainMenu", 10, buildMainMenu);
    engine.registerScene("Explorer", 13, buildExplorer);
    engine.registerScene("Lounge", 14, buildLounge);
}

const char* firstScene() { return kRunScene; }

}  // namespace af
