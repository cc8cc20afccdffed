/*
 * Moves the game between scenes and keeps the stored records of where to resume. The scene name
 * under kLaunchLevel and the build index under kSavedScene are separate records; startOver erases
 * both with the rest of the store before it loads scene 0.
 */
#include "shell/scene_flow.h"

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "shell/glitch.h"
#include "shell/time_scale.h"
#include "run/avatar.h"
#include "run/spawner.h"
#include "state/keys.h"

namespace af {

void save2::SaveScene() { prefs().set(keys::kLaunchLevel, scene); }

void call::awake() {
    if (save2* s = tgScript.get()) s->SaveScene();
}

// With both flags set, loading reads back the index just saved: a `scene` of 7 is stored, then
// opened at once.
void save::start() {
    if (CanSave) saving();
    if (CanLoad) loading();
}

void save::update() {
    if (engine().input().keyDown(Key::L)) engine().loadScene(kMapIndex);
}

void save::saving() {
    prefs().set(keys::kSavedScene, scene);
    prefs().save();
    Log::write("SOhRANIL)))");  // "saved", in the game's own transliteration
}

void save::loading() {
    scene = prefs().get(keys::kSavedScene);
    if (scene != 0) engine().loadScene(scene);
}

void save::ResetData() {
    prefs().deleteAll();
    scene = 0;
}

void startOver(Engine& e, save& eraser) {
    for (const auto& o : e.objects()) {
        if (o->destroyed() || o->parent()) continue;
        if (o->keptAlive()) {
            if (o->get<GlitchText>()) e.destroy(*o);
            continue;
        }
        o->setActive(false);
    }
    // These values belong to the process, not to a scene, so neither erasing the store nor loading
    // a scene would put them back.
    GlitchText::isCreated = false;
    generator::start = false;
    player2::godMode = false;
    eraser.ResetData();
    setTimeScale(e, 1);
    e.loadScene(0);
}

void sceneman::awake() { startRoutine(Load()); }

Routine sceneman::Load() {
    auto op = engine().loadSceneAsync(where);
    if (!op) co_return;
    while (!op->done) {
        setTimeScale(engine(), 1);
        co_await nextFrame{};
    }
}

void quit::Quit() { engine().quit(); }

}  // namespace af
