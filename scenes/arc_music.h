#pragma once
#include <memory>

#include "platform/audio/audio.h"
#include "scenes/arc_plan.h"

namespace af {

struct ArcTracks {
    std::shared_ptr<AudioClip> calm, action;
};

// The arc's two synthesized tracks. They render when first heard, so a headless run pays
// only for their lengths.
ArcTracks arcTracks(const ArcTune& tune);

// Whole bars of four beats closest to `seconds` at `bpm`, at least one.
int barsFor(float seconds, float bpm);

}  // namespace af
