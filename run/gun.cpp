/*
 * Moves a gun after its target in fixed steps and fires it on a repeating timer; the two ways to
 * start it differ only in the interval used.
 */
#include "run/gun.h"

#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

namespace {
constexpr float kFirstShotDelay = 1;
constexpr float kTrailRate = 6;
}  // namespace

void Gun::fixedUpdate() {
    if (!posedMode) return;
    SceneObject* target = Pos.get();
    if (!target) return;
    object().setPosition(lerp(object().position(), target->position(), Time::kFixedStep * kTrailRate));
}

void Gun::GetShoot() { startFiring(prefs().get(keys::kShotDelay)); }

void Gun::GetShootSet() { startFiring(shootRate); }

void Gun::startFiring(float interval) {
    // A second start would stack another timer and double the fire; the interval stays as first
    // given.
    if (send) return;
    invokeRepeating("Shoot", kFirstShotDelay, interval, [this] { Shoot(); });
    send = true;
}

void Gun::Shoot() {
    if (!Shot) return;
    engine().instantiate(Shot, object().position(), posedMode ? 0.0f : object().rotation());
}

}  // namespace af
