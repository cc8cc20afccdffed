/*
 * Moves an AudioSource's playhead by calling advance() directly, with no AudioSystem and no engine
 * frames, so each result depends on the seconds passed in. The engine member serves to create the
 * object that owns the source. SetUp gives the source a one-second clip, and the tests then check
 * how play, pause, stop, pitch and loop change its time and state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace af {
namespace {

// 1000 samples at 1000 Hz last exactly one second, so a playhead time is also the fraction of the
// clip played.
std::shared_ptr<AudioClip> secondOfSilence() { return std::make_shared<AudioClip>(std::vector<float>(1000, 0.0f), 1000); }

class AudioSourceTest : public ::testing::Test {
protected:
    Engine engine;
    // Initialised from engine, so it must stay declared after it.
    AudioSource& source = engine.create("speaker").add<AudioSource>();
    void SetUp() override { source.clip = secondOfSilence(); }
};

TEST_F(AudioSourceTest, LoopingSourceWraps) {
    source.loop = true;
    source.play();
    source.advance(0.75f);
    // 0.75 + 0.5 = 1.25 s, which is one full pass and 0.25 s of the next.
    source.advance(0.5f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.25f, 1e-5);
    source.advance(3.0f);  // several passes in one step
    EXPECT_NEAR(source.time(), 0.25f, 1e-4);
}

TEST_F(AudioSourceTest, OneShotStopsAtItsEnd) {
    source.play();
    source.advance(0.6f);
    EXPECT_TRUE(source.isPlaying());
    source.advance(0.6f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FALSE(source.isPaused());
    EXPECT_EQ(source.time(), 0) << "a finished voice is rewound like a stopped one";
    source.advance(0.3f);
    EXPECT_EQ(source.time(), 0);
}

struct PitchCase {
    float pitch;
    float expected;  // seconds into the clip after 0.2 s
};

class AudioSourcePitchTest : public AudioSourceTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(AudioSourcePitchTest, PlayheadRunsAtRealTimeTimesPitch) {
    source.pitch = GetParam().pitch;
    source.play();
    source.advance(0.2f);
    EXPECT_NEAR(source.time(), GetParam().expected, 1e-5);
}

// 0.2 s at pitch 2 covers 0.4 s of the clip; at pitch -1 the playhead stays at 0 instead of going
// negative.
INSTANTIATE_TEST_SUITE_P(Pitches, AudioSourcePitchTest,
                         ::testing::Values(PitchCase{1, 0.2f}, PitchCase{2, 0.4f}, PitchCase{0.5f, 0.1f},
                                           PitchCase{0, 0}, PitchCase{-1, 0}));

TEST_F(AudioSourceTest, PauseKeepsTheTimeAndPlayGoesOn) {
    source.play();
    source.advance(0.3f);
    source.pause();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    source.advance(0.4f);
    EXPECT_NEAR(source.time(), 0.3f, 1e-6);
    source.play();
    EXPECT_TRUE(source.isPlaying());
    source.advance(0.1f);
    EXPECT_NEAR(source.time(), 0.4f, 1e-5);
}

TEST_F(AudioSourceTest, PlayWhilePlayingRestartsAndStopRewinds) {
    source.play();
    source.advance(0.5f);
    // After a pause the same call would go on from the held time; on a playing source it starts
    // over.
    source.play();
    EXPECT_EQ(source.time(), 0);
    EXPECT_TRUE(source.isPlaying());
    source.advance(0.2f);
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0);
    source.pause();  // pausing a stopped source is nothing
    EXPECT_FALSE(source.isPaused());
}

TEST_F(AudioSourceTest, WithoutAClipPlayDoesNothing) {
    source.clip.reset();
    source.play();
    EXPECT_FALSE(source.isPlaying());
    source.clip = secondOfSilence();
    source.play();
    source.clip.reset();  // taken away mid-play
    source.advance(0.1f);
    EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace af
