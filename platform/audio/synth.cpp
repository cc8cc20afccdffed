/*
 * Builds mono sounds in code and can save a clip as a WAV file. Each builder works out its sample
 * count at once but leaves the samples to a recipe, which captures its inputs by value because it
 * runs long after the builder has returned. Envelopes and mixes hold on to their input clips and
 * ask them for samples inside their own recipe, so the first ask for the outermost clip renders
 * the whole chain beneath it. Tones, sweeps and patterns share the oscillator below, and both
 * enveloped clips and pattern notes take their loudness from one level function.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/core/log.h"

namespace af::synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Rounds to the nearest sample; zero or negative lengths give an empty clip.
std::size_t sampleCount(float seconds) {
    return seconds > 0 ? static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * kSampleRate)) : 0;
}

// xorshift32: small, fast and the same on every platform.
struct NoiseSource {
    std::uint32_t state;
    // A zero state would stay zero through every shift and xor, so a zero seed is swapped for a
    // fixed non-zero one.
    explicit NoiseSource(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;  // -1 .. 1
    }
};

// One cycle of a wave at phase 0..1.
float shape(Wave wave, double phase, NoiseSource& noise) {
    // The waves run over -1 to 1. Triangle starts at -1, crosses 0 at phase 0.25 and peaks at 1 at
    // phase 0.5. Noise ignores the phase, so the frequency has no effect on it.
    switch (wave) {
        case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
        case Wave::Square: return phase < 0.5 ? 1.0f : -1.0f;
        case Wave::Saw: return static_cast<float>(2 * phase - 1);
        case Wave::Triangle: return static_cast<float>(1 - 4 * std::abs(phase - 0.5));
        case Wave::Noise: return noise.next();
    }
    return 0;
}

// An oscillator whose phase carries over between samples, so glides stay smooth.
struct Oscillator {
    Wave wave;
    double phase = 0;
    NoiseSource noise;
    Oscillator(Wave w, std::uint32_t seed) : wave(w), noise(seed) {}
    float next(double hz) {
        const float v = shape(wave, phase, noise);
        phase += hz / kSampleRate;
        // Keeps only the fraction, so the phase stays within one cycle however long the note is,
        // as shape expects.
        phase -= std::floor(phase);
        return v;
    }
};

// Level of an envelope `t` seconds into a note held for `gate` seconds.
float level(const Envelope& env, float t, float gate) {
    // The strict comparisons skip a stage of zero length, so neither division can be by zero.
    auto held = [&](float at) {
        if (at < env.attack) return at / env.attack;
        at -= env.attack;
        if (at < env.decay) return 1 - (1 - env.sustain) * (at / env.decay);
        return env.sustain;
    };
    if (t < gate) return held(t);
    if (env.release <= 0) return 0.0f;
    // The fade starts from the level reached when the note is let go, not from the sustain level.
    // With attack 0.1, gate 0.05 and release 0.2, the note has reached 0.5 at the gate, and at t =
    // 0.15 half the release is over, which gives 0.25.
    const float r = (t - gate) / env.release;
    return r >= 1 ? 0.0f : held(gate) * (1 - r);
}

// Every clip is made when first heard (or asked for its samples): a run without a sound
// device never pays for them, and a start does not wait for them.
ClipPtr lazyClip(std::size_t count, std::function<std::vector<float>()> recipe) {
    return std::make_shared<AudioClip>(count, kSampleRate, std::move(recipe));
}

}  // namespace

ClipPtr tone(float frequency, float seconds, Wave wave, float volume) {
    const std::size_t n = sampleCount(seconds);
    return lazyClip(n, [=] {
        std::vector<float> s(n);
        Oscillator osc(wave, 1);
        for (auto& v : s) v = osc.next(frequency) * volume;
        return s;
    });
}

ClipPtr noise(float seconds, float volume, std::uint32_t seed) {
    const std::size_t n = sampleCount(seconds);
    return lazyClip(n, [=] {
        std::vector<float> s(n);
        NoiseSource src(seed);
        for (auto& v : s) v = src.next() * volume;
        return s;
    });
}

ClipPtr sweep(float fromHz, float toHz, float seconds, Wave wave, float volume) {
    const std::size_t count = sampleCount(seconds);
    return lazyClip(count, [=] {
        std::vector<float> s(count);
        Oscillator osc(wave, 1);
        // Between two positive frequencies the glide covers equal musical intervals in equal
        // times: 200 to 800 Hz passes 400 Hz halfway. A ratio needs both ends above zero, so other
        // glides move linearly in Hz.
        const bool even = fromHz > 0 && toHz > 0;
        const double ratio = even ? static_cast<double>(toHz) / fromHz : 0;
        const double n = static_cast<double>(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            const double f = static_cast<double>(i) / n;
            const double hz = even ? fromHz * std::pow(ratio, f) : fromHz + (toHz - fromHz) * f;
            s[i] = osc.next(hz) * volume;
        }
        return s;
    });
}

ClipPtr envelope(const ClipPtr& clip, const Envelope& envIn) {
    assert(clip);
    Envelope env = envIn;
    env.attack = std::max(env.attack, 0.0f);
    env.decay = std::max(env.decay, 0.0f);
    env.release = std::max(env.release, 0.0f);
    const float length = clip->length();
    const float parts = env.attack + env.decay + env.release;
    // Stages that do not fit are shrunk in proportion. For a clip of 1 second, attack 0.5, decay
    // 0.5 and release 1 become 0.25, 0.25 and 0.5.
    if (parts > length && parts > 0) {
        const float k = length / parts;
        env.attack *= k;
        env.decay *= k;
        env.release *= k;
    }
    // The release is counted back from the end, so the fade finishes with the clip.
    const float gate = length - env.release;
    return std::make_shared<AudioClip>(clip->sampleCount(), clip->sampleRate(), [clip, env, gate] {
        // Works on a copy, since the input clip may be used elsewhere too.
        std::vector<float> s = clip->samples();
        const float rate = static_cast<float>(clip->sampleRate());
        for (std::size_t i = 0; i < s.size(); ++i) s[i] *= level(env, static_cast<float>(i) / rate, gate);
        return s;
    });
}

ClipPtr mix(const std::vector<ClipPtr>& clips) {
    std::size_t n = 0;
    for (const auto& c : clips) {
        // Samples are added index by index, which lines up in time only when the rates match.
        assert(c && c->sampleRate() == kSampleRate);
        n = std::max(n, c->sampleCount());
    }
    return lazyClip(n, [clips, n] {
        std::vector<float> s(n, 0.0f);
        for (const auto& c : clips)
            for (std::size_t i = 0; i < c->samples().size(); ++i) s[i] += c->samples()[i];
        // Sums beyond full scale are cut off here, unlike in render, which scales the whole track
        // down.
        for (auto& v : s) v = std::clamp(v, -1.0f, 1.0f);
        return s;
    });
}

// Note 69 is 440 Hz and every 12 notes double it, so 81 gives 880 Hz and 57 gives 220 Hz.
float noteFrequency(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

ClipPtr render(const Pattern& pattern, int bars, int beatsPerBar) {
    assert(pattern.bpm > 0 && pattern.stepsPerBeat > 0 && bars > 0 && beatsPerBar > 0);
    const int totalSteps = bars * beatsPerBar * pattern.stepsPerBeat;
    // At 120 beats a minute and 4 steps per beat, a step lasts 0.125 seconds.
    const double stepSeconds = 60.0 / pattern.bpm / pattern.stepsPerBeat;
    // Steps start on whole samples, so the loop is exactly as long as its steps.
    auto stepStart = [stepSeconds](long long k) {
        // Computed from the step's index rather than by adding up rounded steps, so rounding
        // errors do not build up.
        return static_cast<long long>(std::llround(k * stepSeconds * kSampleRate));
    };
    const long long total = stepStart(totalSteps);
    // Rendered when first heard: a long track costs tens of milliseconds.
    auto recipe = [pattern, totalSteps, total, stepStart] {
        std::vector<float> out(static_cast<std::size_t>(total), 0.0f);
        for (std::size_t ti = 0; ti < pattern.tracks.size(); ++ti) {
            const Track& track = pattern.tracks[ti];
            const auto count = static_cast<long long>(track.steps.size());
            if (count == 0) continue;
            // The seed differs by track, so two noise tracks do not play the same samples on top
            // of each other.
            Oscillator osc(track.wave, static_cast<std::uint32_t>(ti + 1));
            const long long tail = std::llround(std::max(track.envelope.release, 0.0f) * kSampleRate);
            for (long long k = 0; k < totalSteps; ++k) {
                // A track shorter than the loop repeats from its first step.
                const int note = track.steps[static_cast<std::size_t>(k % count)];
                assert(note >= kHold);
                // Rests and holds start nothing; a hold's time is already in the gate of the note
                // before it.
                if (note < 0) continue;
                // A note at step 0 followed by two holds gets end = 3, a gate of three steps. The
                // gate is capped at one full loop.
                long long end = k + 1;  // held steps lengthen the note, round the loop too
                while (end - k < totalSteps && track.steps[static_cast<std::size_t>(end % count)] == kHold) ++end;
                const long long start = stepStart(k);
                const long long gate = stepStart(end) - start;
                const float gateSeconds = static_cast<float>(gate) / kSampleRate;
                const double hz = noteFrequency(note);
                // Each note starts at the same point of the wave, whatever the last one left
                // behind; the noise state runs on.
                osc.phase = 0;
                for (long long i = 0; i < gate + tail; ++i) {
                    const float env = level(track.envelope, static_cast<float>(i) / kSampleRate, gateSeconds);
                    // Whatever rings past the end is added to the start of the loop, so release
                    // tails carry over the seam when it repeats.
                    out[static_cast<std::size_t>((start + i) % total)] += osc.next(hz) * env * track.volume;
                }
            }
        }
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::abs(v));
        // One factor for the whole track keeps the balance between notes; a peak of 1.96 halves
        // everything. Quieter tracks are left as they are.
        if (peak > 1)
            for (auto& v : out) v *= 0.98f / peak;
        return out;
    };
    return std::make_shared<AudioClip>(static_cast<std::size_t>(total), kSampleRate, std::move(recipe));
}

bool writeWav(const AudioClip& clip, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Log::write("audio: cannot write " + path);
        return false;
    }
    // Asking for the samples renders a clip that is still waiting on its recipe.
    const auto n = static_cast<std::uint32_t>(clip.samples().size());
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate());
    // Bytes go out lowest first, as WAV requires, whatever the byte order of the machine.
    auto u32 = [&](std::uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](std::uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    std::fwrite("RIFF", 1, 4, f);
    // The size leaves out the first 8 bytes: 4 for the WAVE tag, 24 for the format chunk and 8 for
    // the data header make 36. With 100 samples it is 236.
    u32(36 + n * 2);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample, all for one 16-bit
    // channel.
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(n * 2);
    for (float v : clip.samples())
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    // The stream remembers an earlier write error, so one check covers them all. Closing can fail
    // too, as it flushes what is still buffered, and it comes first in the condition so that the
    // file is closed either way.
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) {
        Log::write("audio: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace af::synth
