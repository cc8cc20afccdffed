#pragma once
#include <memory>

#include "platform/audio/audio.h"

namespace af {

// An arc's pair of tracks: a calm one until the first tap, then an action one whose
// length is how long the arc must be survived.
struct ArcTune {
    int root = 45;               // MIDI note of the key's tonic (A2)
    bool minor = true;
    float bpm = 128;
    float actionSeconds = 60;    // the action track's length, rounded to whole bars
    int variation = 0;           // picks the chords, the riff and the drums
};

struct ArcMusic {
    std::shared_ptr<AudioClip> calm, action;
};

// The arc's two synthesized tracks. They render when first heard, so a headless run pays
// only for their lengths.
ArcMusic arcMusic(const ArcTune& tune);

// Whole bars of four beats closest to `seconds` at `bpm`, at least one.
int barsFor(float seconds, float bpm);

}  // namespace af
