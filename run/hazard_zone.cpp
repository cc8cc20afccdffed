/*
 * Turns the avatar's entry into a warning followed by a bomb, run as a routine so that each entry
 * has its own delay.
 */
#include "run/hazard_zone.h"

#include "platform/physics/body.h"
#include "state/tags.h"

namespace af {

namespace {
constexpr float kWarningAhead = 2;
constexpr float kDelay = 0.4f;
constexpr float kBombX = -17;
}  // namespace

void dinamic::start() { Player = engine().findWithTag(tags::kPlayer); }

void dinamic::onTriggerEnter(Collider& other) {
    if (other.object().compareTag(tags::kPlayer)) startRoutine(Dynamic());
}

Routine dinamic::Dynamic() {
    // Without an avatar there is no place to mark.
    SceneObject* avatar = Player.get();
    if (!avatar) co_return;
    // Copied before the wait, so the bomb keeps the entry height: from (3, 2) the warning appears
    // at (1, 2) and the bomb at (-17, 2).
    const Vec3 p = avatar->position();
    if (waring) engine().instantiate(waring, {p.x - kWarningAhead, p.y, 0}, 0);
    co_await waitSeconds{kDelay};
    if (dinamicbomb) engine().instantiate(dinamicbomb, {kBombX, p.y, 0}, 0);
}

}  // namespace af
