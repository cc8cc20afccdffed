#pragma once
#include <functional>
#include <utility>
#include <memory>
#include <vector>

#include "platform/core/component.h"

namespace af {

// Mono PCM samples in -1..1. A clip can also be made from a recipe that runs when its
// samples are first asked for: the playhead needs only the length, so a run without a
// sound device never pays for synthesizing its music.
class AudioClip {
public:
    AudioClip(std::vector<float> samples, int sampleRate)
        : samples_(std::move(samples)), count_(samples_.size()), rate_(sampleRate) {}
    AudioClip(std::size_t sampleCount, int sampleRate, std::function<std::vector<float>()> recipe)
        : count_(sampleCount), rate_(sampleRate), recipe_(std::move(recipe)) {}
    const std::vector<float>& samples() const {
        if (recipe_) {
            samples_ = std::exchange(recipe_, nullptr)();
            samples_.resize(count_);
        }
        return samples_;
    }
    std::size_t sampleCount() const { return count_; }
    // False while a recipe is still waiting for the first ask.
    bool rendered() const { return !recipe_; }
    int sampleRate() const { return rate_; }
    float length() const { return rate_ > 0 ? static_cast<float>(count_) / static_cast<float>(rate_) : 0; }
    void* backend = nullptr;  // the device's buffer
    ~AudioClip();

private:
    mutable std::vector<float> samples_;
    std::size_t count_;
    int rate_;
    mutable std::function<std::vector<float>()> recipe_;
};

class AudioSystem;

// A playing voice. Its playhead runs in our own code (real time times pitch), so a
// headless run without a device keeps the same timing; the device only mirrors it.
class AudioSource final : public Component {
public:
    ~AudioSource() override;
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
    void setTime(float t) {
        time_ = t;
        seekDirty_ = true;
        wake();
    }
    // Advances the playhead; called by the audio layer every frame.
    void advance(float realDt);

    // ---- for the audio layer
    AudioSystem* system_ = nullptr;  // the one that runs it, if any
    std::size_t slot_ = 0;           // its place in that system's list
    bool seekDirty_ = false;
    bool started_ = false;  // playOnAwake handled
    bool pendingStart_ = false;  // play() since the last sync: the device (re)starts at time()

private:
    // Ends a quiet stretch: the audio layer looks at it again from the next pass.
    void wake();
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
};

}  // namespace af
