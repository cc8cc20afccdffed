#pragma once
#include "platform/core/engine.h"

namespace af {

class BOSSFIGHT;
class generator;

// The boss of arc A11: a tall screen that the avatar's fire wears down, with three guns
// that open fire in the fight's second phase. Returns the fight, started by the first press.
BOSSFIGHT& addBoss(Engine& e, generator& spawner, Template explosion);

}  // namespace af
