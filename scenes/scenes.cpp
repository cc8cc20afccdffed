#include "scenes/scenes.h"

#include "platform/core/engine.h"
#include "scenes/arc_plans.h"
#include "scenes/boot_screens.h"
#include "scenes/closing_scene.h"
#include "scenes/explorer.h"
#include "scenes/launch.h"
#include "scenes/lounge.h"
#include "scenes/main_menu.h"
#include "scenes/run_scene.h"
#include "scenes/tutorial.h"

namespace af {

void registerScenes(Engine& engine) {
    engine.registerScene("Launch", 0, buildLaunch);
    engine.registerScene("ZIKU_ARKADE", 1, buildInstaller);
    engine.registerScene("Loading", 3, buildLoading);
    engine.registerScene("Tutorial", 4, buildTutorial);
    for (const ArcPlan& arc : arcPlans())
        engine.registerScene(arc.name, arc.buildIndex, [&arc](Engine& e) { buildRunScene(e, arc.settings); });
    engine.registerScene("A11_end", 12, buildClosingScene);
    engine.registerScene("MainMenu", 10, buildMainMenu);
    engine.registerScene("Explorer", 13, buildExplorer);
    engine.registerScene("Lounge", 14, buildLounge);
}

const char* firstScene() { return "Launch"; }

}  // namespace af
