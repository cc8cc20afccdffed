/*
 * Stores the hit points that an enemy's start() reads unless it keeps its own.
 */
#include "run/enemy_hit_points.h"

#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

void SetHP::start() { prefs().set(keys::kEnemyHp, HP); }

}  // namespace af
