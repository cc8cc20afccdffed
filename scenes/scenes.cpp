#include "scenes/scenes.h"

#include "platform/core/engine.h"
#include "scenes/arcs.h"
#include "scenes/boot_screens.h"
#include "scenes/closing_scene.h"
#include "scenes/explorer.h"
#include "scenes/launch.h"
#include "scenes/lounge.h"
#include "scenes/world_map.h"
#include "scenes/screen_kit.h"
#include "scenes/settings_kit.h"
#include "shell/controls.h"
#include "platform/store/store.h"
#include "scenes/tutorial.h"

namespace af {

namespace {
// The map and the arcs are where a later launch resumes.
SceneBuilder resumable(SceneBuilder build) {
    // Captured by value, because the returned builder runs long after this call has ended.
    return [build](Engine& e) {
        build(e);
        screen::addResumePoint(e);
    };
}
// The shell's screens follow the settings as every other scene does.
SceneBuilder withSettings(SceneBuilder build) {
    return [build](Engine& e) {
        build(e);
        kit::addSettingsTo(e);
    };
}
}  // namespace

void registerScenes(Engine& engine) {
    // The controls as the save has them, again after a scene change (a reset erases them).
    loadControls(engine.input(), Store::current());
    engine.onSceneChange([&engine] { loadControls(engine.input(), Store::current()); });
    engine.registerScene("Launch", 0, withSettings(buildLaunch));
    engine.registerScene("ZIKU_ARKADE", 1, withSettings(buildInstaller));
    engine.registerScene("Loading", 3, withSettings(buildLoading));
    engine.registerScene("Tutorial", 4, buildTutorial);
    for (const ArcSettings& arc : arcTable())
        engine.registerScene(arc.id, arc.buildIndex, resumable([&arc](Engine& e) { buildRunScene(e, arc); }));
    engine.registerScene("A11_end", 12, withSettings(buildClosingScene));
    engine.registerScene("MainMenu", 10, resumable(buildMainMenu));
    engine.registerScene("Explorer", 13, buildExplorer);
    engine.registerScene("Lounge", 14, buildLounge);
}

const char* firstScene() { return "Launch"; }

bool isRunScene(const std::string& name) {
    if (name == "Tutorial") return true;
    for (const ArcSettings& arc : arcTable())
        if (arc.id == name) return true;
    return false;
}

}  // namespace af
