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

}  // namespace af
