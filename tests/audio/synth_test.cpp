/*
 * Checks the clip generators, the pattern sequencer and the WAV writer by measuring the samples
 * they produce. Clips are rendered lazily: the length is known at once, and samples() makes the
 * data on demand. The tests use peak, signChanges and mean to read level, frequency and offset
 * from the samples, often on square waves, whose constant magnitude shows gain and envelope
 * directly. The sequencer tests render whole patterns and look for sound or silence in chosen time
 * ranges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "platform/audio/synth.h"

namespace af::synth {
namespace {

// Largest magnitude in the half-open range from..to. The end is clamped to the size, so the
// defaults cover the whole clip; an empty range gives 0, the same as silence.
float peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

// Counts neighbours on opposite sides of zero, with 0 itself taken as positive. A simple wave
// changes sign twice a cycle, so changes / 2 / seconds gives its frequency. The end is not clamped
// here and must not exceed the size.
int signChanges(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

// The 0.0 start value makes the sum a double, which keeps rounding low over tens of thousands of
// samples. The samples must not be empty, as that would divide 0 by 0.
double mean(const std::vector<float>& s) { return std::accumulate(s.begin(), s.end(), 0.0) / static_cast<double>(s.size()); }

TEST(Synth, ClipLengths) {
    struct Case {
        const char* what;
        ClipPtr clip;
        std::size_t samples;
    };
    // Lengths are seconds times 44100, so 0.1 s is 4410 samples; zero or negative seconds give an
    // empty clip.
    const Case cases[] = {
        {"tone", tone(440, 0.5f), 22050},
        {"noise", noise(0.25f), 11025},
        {"sweep", sweep(880, 110, 0.1f, Wave::Square), 4410},
        {"envelope keeps the length", envelope(tone(440, 0.3f), {}), 13230},
        {"mix is as long as the longest", mix({tone(440, 0.1f), noise(0.2f)}), 8820},
        {"zero seconds", tone(440, 0), 0},
        {"negative seconds", noise(-1), 0},
    };
    for (const auto& c : cases) {
        // Known before anything is rendered: the playhead needs only the length.
        EXPECT_FALSE(c.clip->rendered()) << c.what;
        // Asked before samples(), which renders the clip: the count has to be right without the
        // data.
        EXPECT_EQ(c.clip->sampleCount(), c.samples) << c.what;
        EXPECT_EQ(c.clip->samples().size(), c.samples) << c.what;
        EXPECT_TRUE(c.clip->rendered()) << c.what;
        EXPECT_EQ(c.clip->sampleRate(), kSampleRate) << c.what;
    }
    EXPECT_FLOAT_EQ(tone(440, 0.5f)->length(), 0.5f);
}

struct WaveCase {
    const char* name;
    Wave wave;
};

class SynthWaveTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(SynthWaveTest, ToneHasItsFrequencyLevelAndNoOffset) {
    auto c = tone(441, 1, GetParam().wave, 0.5f);
    const auto& s = c->samples();
    // At 44100 Hz a 441 Hz cycle is 100 samples long, so one second has about 882 changes; the
    // slack of 3 covers the ends of the clip.
    EXPECT_NEAR(signChanges(s, 0, s.size()), 2 * 441, 3);
    EXPECT_NEAR(peak(s), 0.5f, 0.01f);
    EXPECT_NEAR(mean(s), 0.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Waves, SynthWaveTest,
                         ::testing::Values(WaveCase{"Sine", Wave::Sine}, WaveCase{"Square", Wave::Square},
                                           WaveCase{"Saw", Wave::Saw}, WaveCase{"Triangle", Wave::Triangle}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Synth, NoiseIsBoundedAndRepeatable) {
    auto a = noise(0.5f, 0.3f);
    auto b = noise(0.5f, 0.3f);
    // The extra argument 7 gives a different sequence; a and b leave it at its default and must
    // match sample for sample.
    auto c = noise(0.5f, 0.3f, 7);
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_NE(a->samples(), c->samples());
    EXPECT_LE(peak(a->samples()), 0.3f);
    EXPECT_GT(peak(a->samples()), 0.25f);
    EXPECT_NEAR(mean(a->samples()), 0.0, 0.02);
    // White noise changes sign about every other sample; a tone would not.
    EXPECT_GT(signChanges(a->samples(), 0, a->samples().size()), 5000);
}

TEST(Synth, SweepGlidesFromTheFirstFrequencyToTheLast) {
    auto c = sweep(2000, 250, 1);
    const auto& s = c->samples();
    const std::size_t tenth = s.size() / 10;
    // Evenly in pitch: 2000 Hz down three octaves, so each tenth is 2^-0.3 lower.
    const double first = signChanges(s, 0, tenth) / 2.0 / 0.1;
    const double last = signChanges(s, s.size() - tenth, s.size()) / 2.0 / 0.1;
    // Each window is a tenth of a three-octave fall, so its middle lies 0.15 octave from its end
    // of the sweep: about 1803 Hz at the start and 277 Hz at the finish.
    EXPECT_NEAR(first, 2000 * std::pow(2.0, -0.15), 40);
    EXPECT_NEAR(last, 250 * std::pow(2.0, 0.15), 20);
    EXPECT_NEAR(peak(s), 1.0f, 1e-3);
}

TEST(Synth, EnvelopeShapesTheLevel) {
    // A square wave of level 1 shows the envelope directly in its magnitude.
    auto flat = tone(100, 1, Wave::Square, 1);
    // A 0.1 s rise, a 0.2 s fall to level 0.5, and a release over the last 0.3 s, from 0.7 s on.
    // At 0.85 s half of the release is left: 0.5 * 0.5 = 0.25.
    auto shaped = envelope(flat, {0.1f, 0.2f, 0.5f, 0.3f});
    const auto& s = shaped->samples();
    auto at = [&](float t) { return std::abs(s[static_cast<std::size_t>(t * kSampleRate)]); };
    EXPECT_LT(at(0), 0.01f);
    EXPECT_NEAR(at(0.05f), 0.5f, 0.01f);   // half way up
    EXPECT_NEAR(at(0.1f), 1.0f, 0.01f);    // top
    EXPECT_NEAR(at(0.2f), 0.75f, 0.01f);   // half way down to sustain
    EXPECT_NEAR(at(0.5f), 0.5f, 0.01f);    // sustain
    EXPECT_NEAR(at(0.85f), 0.25f, 0.01f);  // half way through the release
    EXPECT_LT(std::abs(s.back()), 0.01f);
}

TEST(Synth, EnvelopeTooLongForTheClipShrinks) {
    // Attack and release ask for 0.2 s in a 0.1 s clip and shrink to 0.05 s each, so the quarter
    // point is half way up the attack.
    auto shaped = envelope(tone(100, 0.1f, Wave::Square), {0.1f, 0.0f, 1.0f, 0.1f});
    const auto& s = shaped->samples();
    // Attack and release take half the clip each: the top is in the middle.
    EXPECT_NEAR(std::abs(s[s.size() / 2]), 1.0f, 0.01f);
    EXPECT_NEAR(std::abs(s[s.size() / 4]), 0.5f, 0.01f);
    EXPECT_LT(std::abs(s.back()), 0.01f);
}

TEST(Synth, MixSumsAndClips) {
    auto a = tone(100, 0.1f, Wave::Square, 0.3f);
    auto b = tone(100, 0.05f, Wave::Square, 0.3f);
    auto m = mix({a, b});
    // Both squares have the same frequency and start together, so 0.3 + 0.3 adds up. The shorter
    // one ends at 0.05 s and adds nothing after that.
    EXPECT_NEAR(m->samples()[10], 0.6f, 1e-6);
    EXPECT_NEAR(m->samples()[m->samples().size() - 1], a->samples().back(), 1e-6) << "past the short one";
    // 0.8 + 0.8 = 1.6 is cut to 1.
    auto loud = mix({tone(100, 0.1f, Wave::Square, 0.8f), tone(100, 0.1f, Wave::Square, 0.8f)});
    EXPECT_FLOAT_EQ(peak(loud->samples()), 1.0f);
}

TEST(Synth, NoteFrequencies) {
    // Twelve steps double the frequency, so 60, nine steps below 69, is 440 * 2^(-9/12) = 261.626
    // Hz.
    EXPECT_FLOAT_EQ(noteFrequency(69), 440);
    EXPECT_FLOAT_EQ(noteFrequency(81), 880);
    EXPECT_NEAR(noteFrequency(60), 261.626f, 1e-3);
}

// At 120 bpm with 4 steps a beat a step lasts 0.125 s, and a bar of 4 beats has 16 steps. The
// tracks are 8, 16 and 4 steps long, so rendering has to cope with tracks of different lengths.
Pattern demoPattern() {
    Pattern p;
    p.bpm = 120;
    p.stepsPerBeat = 4;
    Track bass;
    bass.wave = Wave::Triangle;
    bass.volume = 0.5f;
    bass.steps = {36, kHold, kRest, 36, 43, kHold, kRest, kRest};
    Track lead;
    lead.wave = Wave::Square;
    lead.volume = 0.2f;
    lead.envelope = {0.01f, 0.1f, 0.6f, 0.2f};
    lead.steps = {72, kRest, 76, kRest, 79, kHold, kHold, kHold, 76, kRest, 72, kRest, kRest, kRest, kRest, kRest};
    Track hat;
    hat.wave = Wave::Noise;
    hat.volume = 0.15f;
    hat.envelope = {0.001f, 0.03f, 0.0f, 0.01f};
    hat.steps = {kRest, kRest, 1, kRest};
    p.tracks = {bass, lead, hat};
    return p;
}

TEST(Sequencer, RendersTheBarsAndIsNotSilent) {
    auto clip = render(demoPattern(), 2);
    // 2 bars of 4 beats at 120 bpm: 4 s.
    EXPECT_EQ(clip->samples().size(), 4u * kSampleRate);
    EXPECT_GT(peak(clip->samples()), 0.2f);
    EXPECT_LE(peak(clip->samples()), 1.0f);
    // Every bar sounds, not just the first.
    EXPECT_GT(peak(clip->samples(), 2 * kSampleRate, 4 * kSampleRate), 0.2f);

    auto three = render(demoPattern(), 3, 3);  // 3 bars of 3 beats
    EXPECT_EQ(three->samples().size(), static_cast<std::size_t>(4.5 * kSampleRate));
}

TEST(Sequencer, IsDeterministic) {
    // The pattern has a noise track, so the noise too must come out the same in both renders.
    EXPECT_EQ(render(demoPattern(), 1)->samples(), render(demoPattern(), 1)->samples());
}

TEST(Sequencer, RestsAreSilentAndHeldNotesSound) {
    Pattern p;
    p.bpm = 60;
    p.stepsPerBeat = 1;  // one step a second
    Track t;
    t.wave = Wave::Square;
    t.volume = 0.5f;
    t.envelope = {0, 0, 1, 0.1f};
    t.steps = {69, kHold, kRest, kRest};
    p.tracks = {t};
    auto clip = render(p, 1);
    const auto& s = clip->samples();
    ASSERT_EQ(s.size(), 4u * kSampleRate);
    EXPECT_NEAR(peak(s, 0, kSampleRate), 0.5f, 1e-4);
    EXPECT_NEAR(peak(s, kSampleRate, 2 * kSampleRate), 0.5f, 1e-4) << "held through the second step";
    // The held note ends at 2 s and its 0.1 s release at 2.1 s; starting at 2.2 s leaves a margin
    // before exact silence is expected.
    EXPECT_EQ(peak(s, static_cast<std::size_t>(2.2 * kSampleRate), 4 * kSampleRate), 0.0f) << "rests";
    EXPECT_NEAR(signChanges(s, 0, 2 * kSampleRate), 2 * 440 * 2, 4);
}

TEST(Sequencer, ReleaseTailWrapsToTheStartOfTheLoop) {
    Pattern p;
    p.bpm = 60;
    p.stepsPerBeat = 1;
    Track t;
    t.wave = Wave::Square;
    t.volume = 0.5f;
    t.envelope = {0, 0, 1, 0.5f};
    t.steps = {kRest, kRest, kRest, 69};  // last step; its release rings into the next pass
    p.tracks = {t};
    auto clip = render(p, 1);
    const auto& s = clip->samples();
    // The note sounds from 3 s to 4 s and its 0.5 s release would run to 4.5 s, past the end of
    // the 4 s clip. The excess lands in the first 0.5 s.
    EXPECT_GT(peak(s, 0, kSampleRate / 10), 0.3f);
    EXPECT_EQ(peak(s, kSampleRate, 3 * kSampleRate), 0.0f);
}

TEST(Sequencer, LoudTracksAreScaledNotClipped) {
    Pattern p;
    Track t;
    t.wave = Wave::Square;
    t.volume = 0.9f;
    t.steps = {60};
    // Three equal tracks at 0.9 add up to 2.7. The result has to end just under full scale, where
    // mix() would cut the peaks off at 1.
    p.tracks = {t, t, t};
    auto clip = render(p, 1);
    const float top = peak(clip->samples());
    EXPECT_LE(top, 0.99f);
    EXPECT_GT(top, 0.9f);
}

TEST(Synth, WavFileHoldsTheSamples) {
    const auto path = std::filesystem::temp_directory_path() / "arcflip_synth_test.wav";
    auto clip = tone(440, 0.1f, Wave::Square, 0.5f);
    ASSERT_TRUE(writeWav(*clip, path.string()));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44 + 2 * clip->samples().size());
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    // Reads a little-endian 32-bit number. Going through unsigned char first keeps bytes above 127
    // from being sign-extended into the higher bits.
    auto u32 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    // Offset 24 holds the sample rate and offset 40 the size of the data in bytes, two per sample.
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(40), 2 * clip->samples().size());
    const auto first = static_cast<short>(static_cast<unsigned char>(bytes[44]) | static_cast<unsigned char>(bytes[45]) << 8);
    EXPECT_EQ(first, 16384);  // 0.5 of full scale
    std::filesystem::remove(path);
    EXPECT_FALSE(writeWav(*clip, "/nonexistent-dir/x.wav"));
}

}  // namespace
}  // namespace af::synth
