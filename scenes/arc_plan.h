#pragma once
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "scenes/palette.h"

namespace af {

// How an arc looks: the corridor's colours and the picture's tint.
struct ArcLook {
    Color background = palette::kBackground;
    Color wallFill = palette::kWallFill;
    Color wallEdge = palette::kWallEdge;
    Color tint{1, 1, 1, 1};
};

// The arc's pair of tracks: a calm one until the first tap, then an action one whose
// length is how long the arc must be survived.
struct ArcTune {
    int root = 45;               // MIDI note of the key's tonic (A2)
    bool minor = true;
    float bpm = 128;
    float actionSeconds = 60;    // the action track's length, rounded to whole bars
    int variation = 0;           // picks the riff and the drum pattern
};

// What the spawner sends and how fast it gets harder.
struct ArcMix {
    int bombs = 3, enemies = 2, heavyEnemies = 1, hazards = 1;
    float interval = 2;          // seconds between spawns at the start
    float intervalStep = 0.02f;  // shortened by this at each spawn
    float scroll = -6;           // the scroll speed at the start
    float scrollStep = 0.05f;
    int extraEvery = 10;         // an extra mine every this many points
};

}  // namespace af
