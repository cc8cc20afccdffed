#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"

namespace af {

// Mono PCM samples in -1..1.
class AudioClip {
public:
    AudioClip(std::vector<float> samples, int sampleRate) : samples_(std::move(samples)), rate_(sampleRate) {}
    const std::vector<float>& samples() const { return samples_; }
    int sampleRate() const { return rate_; }
    float length() const { return rate_ > 0 ? static_cast<float>(samples_.size()) / static_cast<float>(rate_) : 0; }
    void* backend = nullptr;  // the device's buffer
    ~AudioClip();

private:
    std::vector<float> samples_;
    int rate_;
};

// A playing voice. Its playhead runs in our own code (real time times pitch), so a
// headless run without a device keeps the same timing; the device only mirrors it.
class AudioSource final : public Component {
public:
    const char* kindName() const override { return "audio source"; }
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;

    void play();     // from the start, or on from a pause
    void pause();
    void stop();
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    float time() const { return time_; }  // seconds into the clip
    void setTime(float t) { time_ = t; seekDirty_ = true; }
    // Advances the playhead; called by the audio layer every frame.
    void advance(float realDt);

    // ---- for the audio layer
    void* backend = nullptr;
    bool seekDirty_ = false;
    bool started_ = false;  // playOnAwake handled
    bool pendingStart_ = false;  // play() since the last sync: the device (re)starts at time()

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
};

}  // namespace af
