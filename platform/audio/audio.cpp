#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"

namespace af {

AudioClip::~AudioClip() {
    if (backend) detail::releaseClipBuffer(*this);
}

AudioSource::~AudioSource() {
    if (system_) system_->forget(*this);
}

void AudioSource::wake() {
    if (system_) system_->wake(*this);
}

void AudioSource::play() {
    if (!clip) return;  // nothing to play; stays stopped
    wake();
    if (playing_) {
        time_ = 0;
        seekDirty_ = true;
    }
    // From a stop the playhead is already at the start (or where setTime put it);
    // from a pause it goes on where it was.
    playing_ = true;
    paused_ = false;
    pendingStart_ = true;
}

void AudioSource::pause() {
    if (!playing_) return;
    wake();
    playing_ = false;
    paused_ = true;
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    pendingStart_ = false;
    time_ = 0;
}

void AudioSource::advance(float realDt) {
    if (!playing_) return;
    const float length = clip ? clip->length() : 0;
    if (length <= 0) {
        stop();
        return;
    }
    time_ = std::max(time_, 0.0f) + std::max(realDt, 0.0f) * std::max(pitch, 0.0f);
    if (time_ < length) return;
    if (loop) {
        time_ = std::fmod(time_, length);
    } else {
        stop();
    }
}

}  // namespace af
