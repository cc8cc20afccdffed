/*
 * Holds the table of arcs, ordered from easiest to hardest: from one to the next the spawn
 * interval shortens, while scroll speed, action time, enemy hit points and avatar speed grow. plan
 * copies each row into the scene settings. The values are positional, so their order must match
 * the fields of ArcLook, ArcTune and ArcMix.
 */
#include "scenes/arc_plans.h"

namespace af {

namespace {

// The name doubles as the scene's arc id. Ads are on in each plan, and boss is off unless the last
// argument says otherwise.
ArcPlan plan(const char* name, int index, ArcLook look, ArcTune tune, ArcMix mix, float enemyHp, float killedScore,
             float avatarSpeed, bool hidesFile, bool boss = false) {
    RunSceneSettings s;
    s.arcId = name;
    s.enemyHp = enemyHp;
    s.killedScore = killedScore;
    s.avatarSpeed = avatarSpeed;
    s.hidesFile = hidesFile;
    s.look = look;
    s.tune = tune;
    s.mix = mix;
    s.boss = boss;
    s.ads = true;
    return {name, index, s};
}

std::vector<ArcPlan> make() {
    std::vector<ArcPlan> out;
    // The first arc: the corridor as it always was.
    out.push_back(plan("arc_TEMP0", 2, ArcLook{}, ArcTune{45, true, 128, 60, 0}, ArcMix{}, 0.3f, 2, 4.5f, false));
    // Branch S: cold blues, bombs first.
    out.push_back(plan("S", 5,
                       ArcLook{{0.01f, 0.03f, 0.06f, 1}, {0.02f, 0.07f, 0.12f, 1}, {0.2f, 0.75f, 1, 1}, {0.9f, 1, 1.1f, 1}},
                       ArcTune{43, true, 124, 70, 1},
                       ArcMix{4, 2, 1, 1, 1.9f, 0.02f, -6.4f, 0.05f, 9}, 0.35f, 2, 4.6f, true));
    // In the mix, 4, 3, 1, 2 are bombs, enemies, heavy enemies and hazards; then come 1.8 s
    // between spawns, cut by 0.022 at each, and the scroll values.
    out.push_back(plan("S1", 6,
                       ArcLook{{0.0f, 0.04f, 0.05f, 1}, {0.02f, 0.1f, 0.1f, 1}, {0.2f, 1, 0.8f, 1}, {0.9f, 1.1f, 1, 1}},
                       ArcTune{47, true, 132, 85, 2},
                       ArcMix{4, 3, 1, 2, 1.8f, 0.022f, -6.8f, 0.055f, 8}, 0.4f, 2, 4.7f, true));
    // The 100 s at 136 bpm come to 56.67 bars, which barsFor rounds to 57, about 100.6 s.
    out.push_back(plan("S2", 7,
                       ArcLook{{0.03f, 0.01f, 0.05f, 1}, {0.09f, 0.03f, 0.12f, 1}, {0.7f, 0.4f, 1, 1}, {1, 0.95f, 1.1f, 1}},
                       ArcTune{40, true, 136, 100, 3},
                       ArcMix{5, 3, 2, 2, 1.7f, 0.024f, -7.2f, 0.06f, 7}, 0.45f, 2.5f, 4.8f, true));
    // Branch A: warm reds and ambers, more enemies.
    out.push_back(plan("A", 8,
                       ArcLook{{0.05f, 0.015f, 0.01f, 1}, {0.13f, 0.04f, 0.02f, 1}, {1, 0.45f, 0.15f, 1}, {1.1f, 0.95f, 0.9f, 1}},
                       ArcTune{48, false, 138, 115, 1},
                       ArcMix{4, 3, 2, 2, 1.6f, 0.025f, -7.6f, 0.06f, 7}, 0.5f, 2.5f, 4.9f, true));
    out.push_back(plan("A1", 9,
                       ArcLook{{0.05f, 0.03f, 0.0f, 1}, {0.12f, 0.08f, 0.01f, 1}, {1, 0.8f, 0.1f, 1}, {1.1f, 1.05f, 0.85f, 1}},
                       ArcTune{45, false, 142, 130, 2},
                       ArcMix{5, 4, 2, 3, 1.5f, 0.026f, -8, 0.065f, 6}, 0.55f, 3, 5, true));
    // The boss arc: the longest, the fastest, in red.
    out.push_back(plan("A11", 11,
                       ArcLook{{0.06f, 0.0f, 0.02f, 1}, {0.16f, 0.01f, 0.04f, 1}, {1, 0.1f, 0.25f, 1}, {1.15f, 0.9f, 0.9f, 1}},
                       ArcTune{41, true, 148, 150, 3},
                       ArcMix{5, 4, 3, 3, 1.4f, 0.028f, -8.4f, 0.07f, 6}, 0.6f, 3, 5.1f, true, true));
    return out;
}

}  // namespace

const std::vector<ArcPlan>& arcPlans() {
    // Initialised on the first call only, so later calls return the same vector.
    static const std::vector<ArcPlan> plans = make();
    return plans;
}

}  // namespace af
