#pragma once
#include <memory>

#include "platform/core/engine.h"
#include "scenes/run_sounds.h"

namespace af {

// The object templates of a run: the avatar's weapons, the hostile objects the spawner
// sends, and the short-lived effects. Every hostile object is tagged "boom" and scrolls
// with "speeed"; every effect removes itself.
struct RunTemplates {
    Template shot, gunShot, blackBullet, laser, sunrise;
    Template bomb, enemy, heavyEnemy, hazard, dynamicBomb, warning, mine, grayCube, superLazer;
    Template explosion, bigExplosion, debris, shieldBurst;
};

RunTemplates makeRunTemplates(std::shared_ptr<const RunSounds> sounds);

// Sorting orders of the world, back to front.
namespace layer {
inline constexpr int kFar = -300, kMid = -200, kNear = -100, kWall = -50, kHazard = -20, kHostile = 10,
                     kBar = 15, kEffect = 30, kShot = 40, kAvatar = 50, kShield = 60;
}

}  // namespace af
