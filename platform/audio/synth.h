#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

// Sounds made in code, so the game ships no sample files. Everything here is
// deterministic: the same call gives the same samples.
namespace af::synth {

constexpr int kSampleRate = 44100;

using ClipPtr = std::shared_ptr<AudioClip>;

// Noise ignores the frequency.
enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Attack rises from 0 to full, decay falls to the sustain level, which holds until the
// release, falling to 0. Seconds, except `sustain` (0..1).
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.8f;
    float release = 0.05f;
};

ClipPtr tone(float frequency, float seconds, Wave wave = Wave::Sine, float volume = 1);
ClipPtr noise(float seconds, float volume = 1, std::uint32_t seed = 1);
// Glides from `fromHz` to `toHz` over the clip, evenly in pitch (exponentially in Hz)
// when both are above 0.
ClipPtr sweep(float fromHz, float toHz, float seconds, Wave wave = Wave::Sine, float volume = 1);
// The release ends with the clip; when attack + decay + release are longer than the
// clip, all three shrink in proportion.
ClipPtr envelope(const ClipPtr& clip, const Envelope& env);
// Sample-wise sum, as long as the longest input, clipped to -1..1.
ClipPtr mix(const std::vector<ClipPtr>& clips);

// MIDI numbering: 69 is A4, 440 Hz; 60 is middle C.
float noteFrequency(int note);

// ---- step sequencer

constexpr int kRest = -1;  // silence for the step
constexpr int kHold = -2;  // the note before goes on through this step

struct Track {
    Wave wave = Wave::Square;
    Envelope envelope;
    float volume = 0.3f;
    std::vector<int> steps;  // note numbers, kRest or kHold; repeats over the bars
};

struct Pattern {
    float bpm = 120;
    int stepsPerBeat = 4;
    std::vector<Track> tracks;
};

// Renders `bars` bars into one clip meant to loop: release tails that run past the end
// come round to the start, so the loop point has no seam. Scaled down only if the
// tracks together would clip.
ClipPtr render(const Pattern& pattern, int bars, int beatsPerBar = 4);

// 16-bit mono PCM; false (and a log line) when the file cannot be written.
bool writeWav(const AudioClip& clip, const std::string& path);

}  // namespace af::synth
