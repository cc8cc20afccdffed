#pragma once
#include <memory>

#include "platform/audio/audio.h"

namespace af {

// The run's synthesized clips. Made once and shared by every template and scene that is
// alive; made again after the last user is gone.
struct RunSounds {
    std::shared_ptr<AudioClip> shot, gunShot, laser, hit, explosion, bigExplosion, burst, warning, music;
};

std::shared_ptr<const RunSounds> runSounds();

}  // namespace af
