#pragma once
#include <vector>

#include "scenes/run_scene.h"

namespace af {

// One run scene of the game: its name (the arc ID), build index and what sets it apart.
struct ArcPlan {
    const char* name;
    int buildIndex;
    RunSceneSettings settings;
};

// The arcs in the order of the road, from the first to the boss: each a little harder and
// longer to survive than the one before.
const std::vector<ArcPlan>& arcPlans();

}  // namespace af
