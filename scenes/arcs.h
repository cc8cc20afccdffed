#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/math.h"
#include "platform/render/components.h"
#include "scenes/arc_music.h"
#include "scenes/palette.h"
#include "scenes/run_sounds.h"
#include "scenes/run_templates.h"
#include "state/bilingual.h"

namespace af {

class Engine;
struct RunScene;

// How an arc's corridor looks: the colours the backdrop and the walls are drawn in.
struct ArcLook {
    Color background = palette::kBackground;
    Color wallFill = palette::kWallFill;
    Color wallEdge = palette::kWallEdge;
    Color wallRib = palette::kWallRib;
    Color starFar = palette::kStarFar;
    Color starNear = palette::kStarNear;
    Color pillar = palette::kPillar;
    Color pillarLight = palette::kPillarLight;
    Color tint{1, 1, 1, 1};  // the post effect's colour over the whole picture
};

// What an arc plays: its own pair of synthesized tracks. The action track's length is
// how long the arc must be survived; once it has played through, the arc is completed.
struct ArcTracks {
    ArcTune tune{};
    float musicVolume = 0.55f;
};

// How hard an arc is: the run values it publishes and the spawner's pace.
struct ArcDifficulty {
    float enemyHp = 0.3f;       // "EnemyHP" for enemies without their own
    float killedScore = 2;      // paid per destroyed enemy
    float avatarSpeed = 4.5f;   // vertical units per second
    int luckRolls = 2;          // one roll in this many fails once the score allows luck
    float scrollSpeed = -6;     // published at the start, negative moves left
    float tickSeconds = 2;      // between two spawns at first
    float speedStep = 0.05f;    // the scroll gains this at each tick
    float tickStep = 0.02f;     // the wait loses this at each tick
    int limit = 200;            // ticks after which the pace stops growing
    float grayChance = 1;       // percent per tick for the arc's file
    int extraEvery = 10;        // an extra object every this many ticks
    bool randomExtra = false;   // the extra object at random instead
};

// Which templates the spawner sends, by their place in RunTemplates.
struct ArcSpawns {
    using Pick = Template RunTemplates::*;
    std::vector<Pick> regular = {&RunTemplates::bomb,  &RunTemplates::bomb,       &RunTemplates::bomb,
                                 &RunTemplates::enemy, &RunTemplates::enemy,      &RunTemplates::heavyEnemy,
                                 &RunTemplates::hazard};
    std::vector<Pick> extra = {&RunTemplates::mine};
    bool grayCube = true;      // the arc has a file to find
    bool superLazer = true;    // one hostile beam once the points pass 10
};

// Where an arc stands on the world map and how it is reached.
struct ArcPlace {
    TextPair name{};        // under its button
    float price = 0;        // units to buy it
    Vec2 at{};              // its button's centre
    std::string follows{};  // the arc before it; empty only for the first, open from the start
};

// The branch an arc belongs to on the map.
struct ArcBranch {
    std::string code{};      // the tag of its map objects and its deletion key; empty: none
    bool deletable = false;  // the terminal's branch_delete may remove it
};

// One arc: everything that differs between arcs, for the run scene, the map, the Explorer
// and the terminal. `own` adds what only this arc has, after the shared corridor is built
// (inside the same build scope).
struct ArcSettings {
    std::string id;          // the scene's name, "local" while it runs
    int buildIndex = -1;
    ArcPlace place{};
    ArcBranch branch{};
    TextPair fileText{};     // what the file it hides says, in the Explorer
    ArcLook look{};
    ArcTracks tracks{};
    ArcDifficulty difficulty{};
    ArcSpawns spawns{};
    bool hidesFile = false;  // its gray cube is a file, downloaded under a download screen
    std::function<void(RunScene&)> own{};
    bool ads = false;        // carries the advertising manager (the arcs do; a test run does not)
};

// Every arc of the game, in build-index order.
const std::vector<ArcSettings>& arcTable();

// The arc of that ID, or null.
const ArcSettings* arcById(std::string_view id);

// How many files the arcs hide: downloading them all opens the second act.
int arcFileCount();

// Builds a run scene in the engine (called inside the scene load's build scope).
void buildRunScene(Engine& e, const ArcSettings& arc);

}  // namespace af
