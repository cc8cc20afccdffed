#pragma once
#include "platform/core/engine.h"

namespace af {

// "Lounge": a room bought in the pause menu; a quiet place with the player's progress and
// the quick settings, and the way back to the map.
void buildLounge(Engine& e);

}  // namespace af
