/*
 * Writes music as rows of sixteenth steps and hands them to the synthesizer. calmTrack and
 * actionTrack both pick a four-chord progression by variation and let degree turn scale steps into
 * notes, so the melodic voices follow key and chord; hits lays out the drums. Each bar adds 16
 * steps to each voice, which keeps them aligned.
 */
#include "scenes/arc_music.h"

#include <cmath>
#include <vector>

#include "platform/audio/synth.h"

namespace af {

namespace {

using namespace synth;

constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};

// The note `degree` steps up the scale from the root (degrees past 7 climb octaves).
int degree(const ArcTune& t, int d) {
    // Degree 9 in a minor key with root 45 is one octave plus scale step 2: 45 + 12 + 3 = 60. d
    // must not be negative, or the index would be.
    const int* scale = t.minor ? kMinor : kMajor;
    const int octave = d / 7;
    return t.root + 12 * octave + scale[d % 7];
}

std::vector<int> hits(std::vector<int> at, int note, int bars) {
    std::vector<int> steps(static_cast<std::size_t>(16 * bars), kRest);
    // Positions count from 0 to 15 within a bar; {4, 12} over two bars fills steps 4, 12, 20 and
    // 28.
    for (int b = 0; b < bars; ++b)
        for (int s : at) steps[static_cast<std::size_t>(16 * b + s)] = note;
    return steps;
}

// Four chords on scale degrees, one bar each, over and over.
constexpr int kProgressions[4][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 4}, {0, 2, 3, 4}};

ClipPtr calmTrack(const ArcTune& t) {
    const auto& prog = kProgressions[t.variation % 4];
    Track pad{Wave::Triangle, Envelope{0.4f, 0.3f, 0.7f, 0.6f}, 0.14f, {}};
    Track fifth{Wave::Sine, Envelope{0.5f, 0.3f, 0.6f, 0.6f}, 0.1f, {}};
    Track bell{Wave::Sine, Envelope{0.005f, 0.4f, 0.0f, 0.3f}, 0.08f, {}};
    for (int bar = 0; bar < 8; ++bar) {
        const int c = prog[bar % 4];
        for (int s = 0; s < 16; ++s) {
            pad.steps.push_back(s == 0 ? degree(t, c + 14) : kHold);
            fifth.steps.push_back(s == 0 ? degree(t, c + 18) : kHold);
            // Rings at steps 3, 9 and 15, on degrees c + 24, c + 22 and c + 24.
            bell.steps.push_back(s % 6 == 3 ? degree(t, c + 21 + (s % 4)) : kRest);
        }
    }
    Pattern p{t.bpm * 0.5f, 4, {pad, fifth, bell}};
    return render(p, 8);
}

ClipPtr actionTrack(const ArcTune& t) {
    const int bars = barsFor(t.actionSeconds, t.bpm);
    const auto& prog = kProgressions[t.variation % 4];
    Track bass{Wave::Saw, Envelope{0.005f, 0.08f, 0.5f, 0.04f}, 0.22f, {}};
    Track arp{Wave::Square, Envelope{0.002f, 0.05f, 0.25f, 0.03f}, 0.07f, {}};
    Track lead{Wave::Triangle, Envelope{0.01f, 0.1f, 0.7f, 0.12f}, 0.18f, {}};
    // The riff: scale degrees per eighth note, a different shape for each variation.
    const int riffs[4][8] = {{4, kHold, 3, 2, 3, kHold, 0, kRest},
                             {7, 6, 4, kHold, 2, 4, kHold, kRest},
                             {2, kHold, 4, 5, 4, 2, 0, kRest},
                             {9, kHold, 7, kHold, 6, 4, 2, 1}};
    const auto& riff = riffs[t.variation % 4];
    for (int bar = 0; bar < bars; ++bar) {
        const int c = prog[bar % 4];
        const bool tuneBar = (bar / 4) % 2 == 1;  // the lead comes in every other four bars
        for (int s = 0; s < 16; ++s) {
            // Eighth notes on the chord's root, the third and seventh of the bar an octave up.
            bass.steps.push_back(s % 2 == 0 ? degree(t, c) + (s % 8 == 4 ? 12 : 0) : kRest);
            const int chordTone = (s % 4 == 0 ? 0 : s % 4 == 1 ? 2 : s % 4 == 2 ? 4 : 2);
            arp.steps.push_back(degree(t, c + chordTone + 21) + (s >= 8 ? 12 : 0));
        }
        for (int s = 0; s < 8; ++s) {
            const int r = riff[s];
            // Markers are passed through, since degree would take them for scale steps.
            const int note = r == kRest ? kRest : r == kHold ? kHold : degree(t, c + r + 28);
            lead.steps.push_back(tuneBar ? note : kRest);
            // Each riff entry fills two steps, so a note is held for the second one.
            lead.steps.push_back(tuneBar && note != kRest ? kHold : kRest);
        }
    }
    const bool halfTime = t.variation % 2 == 1;
    Track kick{Wave::Sine, Envelope{0.001f, 0.12f, 0.0f, 0.02f}, 0.55f,
               hits(halfTime ? std::vector<int>{0, 6, 8, 11} : std::vector<int>{0, 4, 8, 12}, 33, bars)};
    Track snare{Wave::Noise, Envelope{0.001f, 0.09f, 0.0f, 0.04f}, 0.18f, hits({4, 12}, 60, bars)};
    Track hat{Wave::Noise, Envelope{0.001f, 0.02f, 0.0f, 0.01f}, 0.07f, hits({2, 6, 10, 14}, 90, bars)};
    Pattern p{t.bpm, 4, {bass, arp, lead, kick, snare, hat}};
    return render(p, bars);
}

}  // namespace

int barsFor(float seconds, float bpm) {
    // A bar of four beats lasts 240 / bpm seconds: 70 s at 124 bpm is 36.17 bars, rounded to 36,
    // about 69.7 s.
    const int bars = static_cast<int>(std::lround(seconds * bpm / 240.0f));
    return bars < 1 ? 1 : bars;
}

ArcMusic arcMusic(const ArcTune& tune) { return {calmTrack(tune), actionTrack(tune)}; }

}  // namespace af
