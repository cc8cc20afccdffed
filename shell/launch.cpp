/*
 * Decides at creation whether the start button is needed, then loads the recorded scene.
 * firstStart is true once a start has been made, and AsyncLoad ends at once while it is false;
 * start() therefore does nothing more than read sceneID on a first start, and lessgo() sets the
 * flag and runs the routine again.
 */
#include "shell/launch.h"

#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "shell/resume.h"
#include "state/keys.h"

namespace af {

void LoadScene::awake() {
    if (prefs().get(keys::kFirstStart) == 1) {
        firstStart = true;
        if (SceneObject* l = lang.get()) l->setActive(false);
    } else if (firstStart) {
        if (SceneObject* l = lang.get()) l->setActive(false);
    } else {
        if (SceneObject* b = button.get()) b->setActive(true);
        // The one place that gives the language its default.
        prefs().set(keys::kLang, keys::kEnglish);
    }
}

void LoadScene::start() {
    sceneID = prefs().get(keys::kLaunchLevel);
    startRoutine(AsyncLoad());
}

void LoadScene::lessgo() {
    prefs().set(keys::kFirstStart, 1);
    firstStart = true;
    startRoutine(AsyncLoad());
}

Routine LoadScene::AsyncLoad() {
    if (!firstStart) co_return;
    if (SceneObject* l = loading.get()) l->setActive(true);
    // The last argument keeps an empty record, normal on a first start, out of the log.
    sceneID = resume::sceneOr(engine(), sceneID, kDefaultScene, keys::kLaunchLevel, true);
    co_await waitSeconds{kWait};
    auto op = engine().loadSceneAsync(sceneID);
    if (!op) co_return;
    co_await waitFor(op);
}

}  // namespace af
