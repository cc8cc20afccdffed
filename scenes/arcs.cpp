#include "scenes/arcs.h"

#include "scenes/boss.h"

namespace af {

namespace {

using T = RunTemplates;

// What the spawner sends: so many of each, in one list it draws from evenly.
std::vector<ArcSpawns::Pick> mix(int bombs, int enemies, int heavy, int hazards) {
    std::vector<ArcSpawns::Pick> out;
    out.insert(out.end(), static_cast<std::size_t>(bombs), &T::bomb);
    out.insert(out.end(), static_cast<std::size_t>(enemies), &T::enemy);
    out.insert(out.end(), static_cast<std::size_t>(heavy), &T::heavyEnemy);
    out.insert(out.end(), static_cast<std::size_t>(hazards), &T::hazard);
    return out;
}

}  // namespace

// From the first arc to the boss each arc is a little faster, denser and longer to survive.
const std::vector<ArcSettings>& arcTable() {
    static const std::vector<ArcSettings> arcs = {
        // The first arc: the corridor as every other arc starts from it.
        {.id = "arc_TEMP0", .buildIndex = 2, .tracks = {.tune = {45, true, 128, 60, 0}}, .ads = true},
        // Branch S: cold blues and cyans, bombs first.
        {.id = "S", .buildIndex = 5,
         .look = {.background = {0.01f, 0.03f, 0.06f, 1}, .wallFill = {0.02f, 0.07f, 0.12f, 1},
                  .wallEdge = {0.2f, 0.75f, 1, 1}, .tint = {0.92f, 1, 1.1f, 1}},
         .tracks = {.tune = {43, true, 124, 70, 1}},
         .difficulty = {.enemyHp = 0.2f, .avatarSpeed = 4.6f, .scrollSpeed = -7.0f, .tickSeconds = 1.6f,
                        .speedStep = 0.06f, .tickStep = 0.024f, .extraEvery = 9},
         .spawns = {.regular = mix(4, 2, 1, 1)}, .hidesFile = true, .ads = true},
        {.id = "S1", .buildIndex = 6,
         .look = {.background = {0.0f, 0.04f, 0.05f, 1}, .wallFill = {0.02f, 0.1f, 0.1f, 1},
                  .wallEdge = {0.2f, 1, 0.8f, 1}, .tint = {0.92f, 1.1f, 1, 1}},
         .tracks = {.tune = {47, true, 132, 85, 2}},
         .difficulty = {.enemyHp = 0.25f, .avatarSpeed = 4.7f, .scrollSpeed = -7.6f, .tickSeconds = 1.45f,
                        .speedStep = 0.065f, .tickStep = 0.026f, .extraEvery = 8},
         .spawns = {.regular = mix(4, 3, 1, 2)}, .hidesFile = true, .ads = true},
        {.id = "S2", .buildIndex = 7,
         .look = {.background = {0.03f, 0.01f, 0.05f, 1}, .wallFill = {0.09f, 0.03f, 0.12f, 1},
                  .wallEdge = {0.7f, 0.4f, 1, 1}, .tint = {1, 0.95f, 1.1f, 1}},
         .tracks = {.tune = {40, true, 136, 100, 3}},
         .difficulty = {.enemyHp = 0.25f, .killedScore = 2.5f, .avatarSpeed = 4.8f, .scrollSpeed = -8.2f,
                        .tickSeconds = 1.3f, .speedStep = 0.07f, .tickStep = 0.028f, .extraEvery = 7},
         .spawns = {.regular = mix(5, 3, 2, 2)}, .hidesFile = true, .ads = true},
        // Branch A: warm reds and ambers, more enemies.
        {.id = "A", .buildIndex = 8,
         .look = {.background = {0.05f, 0.015f, 0.01f, 1}, .wallFill = {0.13f, 0.04f, 0.02f, 1},
                  .wallEdge = {1, 0.45f, 0.15f, 1}, .tint = {1.1f, 0.95f, 0.9f, 1}},
         .tracks = {.tune = {48, false, 138, 115, 1}},
         .difficulty = {.enemyHp = 0.25f, .killedScore = 2.5f, .avatarSpeed = 4.9f, .scrollSpeed = -7.2f,
                        .tickSeconds = 1.7f, .speedStep = 0.06f, .tickStep = 0.025f, .extraEvery = 7},
         .spawns = {.regular = mix(4, 3, 2, 2)}, .hidesFile = true, .ads = true},
        {.id = "A1", .buildIndex = 9,
         .look = {.background = {0.05f, 0.03f, 0.0f, 1}, .wallFill = {0.12f, 0.08f, 0.01f, 1},
                  .wallEdge = {1, 0.8f, 0.1f, 1}, .tint = {1.1f, 1.05f, 0.85f, 1}},
         .tracks = {.tune = {45, false, 142, 130, 2}},
         .difficulty = {.enemyHp = 0.3f, .killedScore = 3, .avatarSpeed = 5, .scrollSpeed = -8.4f, .tickSeconds = 1.35f,
                        .speedStep = 0.065f, .tickStep = 0.026f, .extraEvery = 6},
         .spawns = {.regular = mix(5, 4, 2, 3)}, .hidesFile = true, .ads = true},
        // The boss arc: the longest and fastest, in red, with the boss at the far end.
        {.id = "A11", .buildIndex = 11,
         .look = {.background = {0.06f, 0.0f, 0.02f, 1}, .wallFill = {0.16f, 0.01f, 0.04f, 1},
                  .wallEdge = {1, 0.1f, 0.25f, 1}, .tint = {1.15f, 0.9f, 0.9f, 1}},
         .tracks = {.tune = {41, true, 148, 150, 3}},
         .difficulty = {.enemyHp = 0.3f, .killedScore = 3, .avatarSpeed = 5.1f, .scrollSpeed = -8.8f,
                        .tickSeconds = 1.25f, .speedStep = 0.07f, .tickStep = 0.028f, .extraEvery = 6},
         .spawns = {.regular = mix(5, 4, 3, 3)}, .hidesFile = true, .own = addBoss, .ads = true},
    };
    return arcs;
}

}  // namespace af
