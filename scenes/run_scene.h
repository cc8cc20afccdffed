#pragma once
#include <string>

#include "platform/core/engine.h"
#include "scenes/arc_plan.h"

namespace af {

// What differs between run scenes; the rest of a run scene is the same corridor.
struct RunSceneSettings {
    std::string arcId;          // the scene's name, "local" while it runs
    float enemyHp = 0.3f;       // "EnemyHP" for enemies without their own
    float killedScore = 2;      // paid per destroyed enemy
    float avatarSpeed = 4.5f;   // vertical units per second
    int luckRolls = 2;          // one roll in this many fails once the score allows luck
    bool hidesFile = false;     // its gray cube is a file, downloaded under a download screen
    ArcLook look;
    ArcTune tune;
    ArcMix mix;
    bool boss = false;          // the boss fight, and "A11_end" once the boss is gone
    bool ads = false;           // carries the advertising manager (the arcs do; a test run does not)
};

// Builds a run scene in the engine (called inside the scene load's build scope).
void buildRunScene(Engine& e, const RunSceneSettings& settings);

}  // namespace af
