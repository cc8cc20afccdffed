#include "run/avatar.h"

#include "loadout/music.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/store/store.h"
#include "run/run_controller.h"
#include "run/shield.h"
#include "state/corridor.h"
#include "state/keys.h"
#include "state/tags.h"

namespace af {

bool player2::godMode = false;

namespace {
constexpr float kRecoveryScale = 0.6f;
constexpr float kRecoverySeconds = 1.2f;
}  // namespace

void player2::awake() {
    zikuAnim = object().get<Animator>();
    // What kept the last run invulnerable (an escape, a shield) ended with its scene.
    godMode = false;
}

Body* player2::body() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        if (Body* b = o->get<Body>()) return b;
    return nullptr;
}

Routine player2::Shooting() {
    for (;;) {
        if (shot) engine().instantiate(shot, object().position(), 0);
        co_await waitSeconds{prefs().get(keys::kShotDelay)};
    }
}

void player2::GetShot() { startRoutine(Shooting()); }

void player2::LazerShot() {
    if (!Lazer) return;
    // Built in place so that the template's own offset holds relative to the avatar.
    Engine& e = engine();
    e.build([&] { Lazer(e).setParent(&object(), false); });
}

void player2::Defense() {
    // Only a shield's timer ends invulnerability; without one there is none to raise.
    SceneObject* s = shield.get();
    if (!s) return;
    s->setActive(true);
    auto* sh = s->get<Shield>();
    if (!sh) return;
    sh->Def();
    godMode = true;
}

void player2::onTriggerEnter(Collider& other) {
    if (godMode || !other.object().compareTag(tags::kHostile)) return;
    const int a = engine().random().range(0, multipleChance);
    if (a != 0 && prefs().get(keys::kScore) >= static_cast<float>(CanLucky)) {
        if (Main* m = main.get()) m->Lucky();
        Log::write("  LUCKYSYS: Lucky! /nGodmode is ON");  // "/n", not a line break: the game's line
        godMode = true;
        if (Animator* z = zikuAnim.get()) z->play(anims::kLuckyBlink, 0);
        // The white flash over the whole screen is spared a player who asked for less flashing.
        if (Animator* l = LuckyAnim.get(); l && prefs().get(keys::kReduceFlashing) == 0) l->play(anims::kSplash, 0);
        startRoutine(Recovering());
        return;
    }
    Log::write("  LUCKYSYS: unluck");  // two leading spaces, as the game logs it
    if (dedEffect) engine().instantiate(dedEffect, object().position(), 0);
    if (Main* m = main.get()) m->Lose();
}

void player2::onTriggerStay(Collider& other) {
    const bool upper = other.object().compareTag(tags::kUpperWall);
    if (!upper && !other.object().compareTag(tags::kDownWall)) return;
    Body* b = body();
    if (!b) return;
    b->movePosition({b->object().position().x, upper ? -corridor::kWrapHeight : corridor::kWrapHeight});
}

Routine player2::Recovering() {
    engine().time().timeScale = kRecoveryScale;
    if (AudioSource* m = MusicComp.get()) m->pitch = kRecoveryScale;
    co_await waitSeconds{kRecoverySeconds};
    engine().time().timeScale = 1;
    if (AudioSource* m = MusicComp.get()) m->pitch = music::MusicPitch;
    godMode = false;
    Log::write("Godmode is OFF");
}

}  // namespace af
