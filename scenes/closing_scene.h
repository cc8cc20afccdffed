#pragma once
#include "platform/core/engine.h"

namespace af {

// "A11_end": the story's close after the boss; pays the boss's reward and leads back to the map.
void buildClosingScene(Engine& e);

}  // namespace af
