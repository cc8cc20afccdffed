/*
 * Eases the object towards Pos, while Def() turns on the shared godMode flag and starts the
 * routine that later clears it.
 */
#include "run/shield.h"

#include "run/avatar.h"

namespace af {

namespace {
constexpr float kTrailRate = 10;
constexpr float kLifetime = 3;
}  // namespace

void Shield::fixedUpdate() {
    SceneObject* target = Pos.get();
    if (!target) return;
    // Moves a fixed fraction of the remaining gap, so the approach slows near the target.
    object().setPosition(lerp(object().position(), target->position(), Time::kFixedStep * kTrailRate));
}

void Shield::Def() {
    startRoutine(Timer());
    player2::godMode = true;
}

Routine Shield::Timer() {
    co_await waitSeconds{kLifetime};
    if (SceneObject* p = Pos.get(); p && boomEffect) engine().instantiate(boomEffect, p->position(), 0, p);
    object().setActive(false);
    player2::godMode = false;
}

}  // namespace af
