/*
 * Synthesizes a run's sound effects and music in memory and hands them out as one shared set.
 * runSounds returns the set still in use or calls make, which layers sweeps, tones and noise,
 * passes each effect through shaped for its envelope, and has musicTrack write note steps into six
 * tracks for rendering. A static weak pointer is the state kept between calls.
 */
#include "scenes/run_sounds.h"

#include <vector>

#include "platform/audio/synth.h"

namespace af {

namespace {

using namespace synth;

ClipPtr shaped(const ClipPtr& c, float attack, float decay, float sustain, float release) {
    return envelope(c, Envelope{attack, decay, sustain, release});
}

// A 16-step bar of the same value, with `at` steps set to `note`.
std::vector<int> hits(std::vector<int> at, int note, int bars = 1) {
    // Steps not listed stay kRest. Entries of at must lie in 0 to 15, since they index the bar
    // directly and without a check.
    std::vector<int> steps(static_cast<std::size_t>(16 * bars), kRest);
    for (int b = 0; b < bars; ++b)
        for (int s : at) steps[static_cast<std::size_t>(16 * b + s)] = note;
    return steps;
}

// Eight bars in A minor over Am F C G, twice: a pulsing bass, a sixteenth arpeggio that
// turns into a tune the second time round, and a plain four-to-the-floor kit.
ClipPtr musicTrack() {
    const int roots[4] = {45, 41, 48, 43};                   // A2 F2 C3 G2
    const int chords[4][4] = {{69, 72, 76, 72}, {65, 69, 72, 69}, {67, 72, 76, 72}, {67, 71, 74, 71}};
    const int tune[4][8] = {{76, kHold, 74, 72, 74, kHold, 69, kRest},
                            {72, kHold, 69, 72, 77, kHold, 76, 74},
                            {76, kHold, 79, kHold, 76, 74, 72, kRest},
                            {74, kHold, 71, 74, 79, kHold, kHold, kRest}};
    Track bass{Wave::Saw, Envelope{0.005f, 0.08f, 0.5f, 0.04f}, 0.22f, {}};
    Track arp{Wave::Square, Envelope{0.002f, 0.05f, 0.25f, 0.03f}, 0.07f, {}};
    Track lead{Wave::Triangle, Envelope{0.01f, 0.1f, 0.7f, 0.12f}, 0.2f, {}};
    for (int half = 0; half < 2; ++half)
        for (int c = 0; c < 4; ++c) {
            for (int s = 0; s < 16; ++s) {
                // Sounds on even steps, with steps 4 and 12 an octave up: over Am, steps 0, 2, 4
                // and 6 are 45, 45, 57 and 45.
                bass.steps.push_back(s % 2 == 0 ? roots[c] + (s % 8 == 4 ? 12 : 0) : kRest);
                arp.steps.push_back(half == 0 || s % 4 != 0 ? chords[c][s % 4] + (s >= 8 ? 12 : 0) : kRest);
            }
            for (int s = 0; s < 8; ++s) {
                lead.steps.push_back(half == 1 ? tune[c][s] : kRest);
                // Each tune entry fills two steps, so eight entries make the 16 of a bar. A note
                // or a hold is followed by a hold, a rest by a rest: 76, kHold becomes one note
                // four steps long.
                lead.steps.push_back(half == 1 && tune[c][s] != kRest ? kHold : kRest);
            }
        }
    Track kick{Wave::Sine, Envelope{0.001f, 0.12f, 0.0f, 0.02f}, 0.55f, hits({0, 4, 8, 12}, 33)};
    Track snare{Wave::Noise, Envelope{0.001f, 0.09f, 0.0f, 0.04f}, 0.18f, hits({4, 12}, 60)};
    Track hat{Wave::Noise, Envelope{0.001f, 0.02f, 0.0f, 0.01f}, 0.07f, hits({2, 6, 10, 14}, 90)};
    Pattern p{128, 4, {bass, arp, lead, kick, snare, hat}};
    return render(p, 8);
}

std::shared_ptr<RunSounds> make() {
    auto s = std::make_shared<RunSounds>();
    s->shot = shaped(sweep(1500, 700, 0.07f, Wave::Square, 0.35f), 0.001f, 0.03f, 0.3f, 0.03f);
    s->gunShot = shaped(sweep(2000, 1100, 0.05f, Wave::Triangle, 0.4f), 0.001f, 0.02f, 0.3f, 0.02f);
    s->laser = shaped(mix({sweep(220, 1400, 0.6f, Wave::Saw, 0.3f), sweep(440, 2800, 0.6f, Wave::Sine, 0.2f)}),
                      0.01f, 0.1f, 0.7f, 0.3f);
    s->hit = shaped(mix({noise(0.06f, 0.4f, 7), tone(240, 0.06f, Wave::Square, 0.25f)}), 0.001f, 0.03f, 0.2f, 0.02f);
    s->explosion = shaped(mix({noise(0.55f, 0.7f, 11), sweep(180, 40, 0.55f, Wave::Sine, 0.6f)}),
                          0.002f, 0.15f, 0.35f, 0.3f);
    s->bigExplosion = shaped(mix({noise(1.3f, 0.8f, 13), sweep(140, 28, 1.3f, Wave::Sine, 0.8f),
                                  sweep(600, 60, 0.4f, Wave::Saw, 0.25f)}),
                             0.002f, 0.3f, 0.4f, 0.8f);
    s->burst = shaped(mix({sweep(1100, 180, 0.35f, Wave::Sine, 0.5f), noise(0.2f, 0.2f, 17)}), 0.002f, 0.1f, 0.4f, 0.2f);
    s->warning = shaped(mix({tone(880, 0.18f, Wave::Square, 0.2f), tone(660, 0.18f, Wave::Square, 0.12f)}),
                        0.005f, 0.05f, 0.6f, 0.08f);
    s->music = musicTrack();
    return s;
}

}  // namespace

std::shared_ptr<const RunSounds> runSounds() {
    static std::weak_ptr<const RunSounds> cache;
    if (auto alive = cache.lock()) return alive;
    std::shared_ptr<const RunSounds> fresh = make();
    // The weak pointer does not own the set; fresh keeps it alive until the caller has it. Holding
    // a single clip does not keep the set.
    cache = fresh;
    return fresh;
}

}  // namespace af
