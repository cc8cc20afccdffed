#include "scenes/scenes.h"

#include "platform/core/engine.h"
#include "scenes/boot_screens.h"
#include "scenes/launch.h"
#include "scenes/run_scene.h"
#include "scenes/tutorial.h"

namespace af {

namespace {
constexpr const char* kRunScene = "arc_TEMP0";
constexpr int kRunSceneIndex = 2;
}  // namespace

void registerScenes(Engine& engine) {
    engine.registerScene("Launch", 0, buildLaunch);
    engine.registerScene("ZIKU_ARKADE", 1, buildInstaller);
    engine.registerScene("Loading", 3, buildLoading);
    engine.registerScene("Tutorial", 4, buildTutorial);
    engine.registerScene(kRunScene, kRunSceneIndex, [](Engine& e) {
        RunSceneSettings s;
        s.arcId = kRunScene;
        buildRunScene(e, s);
    });
}

const char* firstScene() { return "Launch"; }

}  // namespace af
