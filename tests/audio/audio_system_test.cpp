/*
 * Checks that audio sources keep time by the engine's frames, whether or not a device plays them.
 * The tests start sources, step the engine in sixtieths of a second and compare each playhead with
 * the frames that have passed. The frame that starts a sound does not advance it, so n frames give
 * n - 1 steps. Changes to a source reach its device voice at the next frame, which is why a frame
 * is run before a voice is read back. Tests that need a device are skipped where none opens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/audio/synth.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace af {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts the lines that start with "audio:"; rfind from position 0 can match nowhere else. The log
// is shared by the process, so a test that counts must call Log::clear() first.
int audioLogLines() {
    const auto& lines = Log::lines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("audio:", 0) == 0; }));
}

// The same behaviour with and without an output device; the tests run on OpenAL's null
// driver, so "device" here is a real context that plays into nothing.
class AudioSystemTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Skips just when a device was asked for and none opened. The silent half of the tests
        // runs everywhere.
        if (GetParam() && !audio->hasDevice()) GTEST_SKIP() << "no OpenAL device here";
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    // Gives a source with a tone that is not yet playing, so a test can set its flags before the
    // first frame. With a parent, the source goes silent and active along with it.
    AudioSource& speaker(SceneObject* parent = nullptr, float seconds = 1) {
        auto& s = engine.create("speaker", parent).add<AudioSource>();
        s.clip = synth::tone(440, seconds);
        return s;
    }

    Engine engine;
    // Declared after engine and so destroyed before it, since the system works on that engine.
    std::unique_ptr<AudioSystem> audio = std::make_unique<AudioSystem>(engine, GetParam());
};

TEST_P(AudioSystemTest, PlayOnAwakeStartsOnFirstSightAndRunsOnRealTime) {
    auto& s = speaker();
    s.playOnAwake = true;
    engine.time().timeScale = 0;
    frames(1);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0) << "a voice started this frame has not sounded yet";
    frames(30);
    // One frame to start and 30 to run, which makes half a second although the time scale is 0.
    EXPECT_NEAR(s.time(), 30 * kFrame, 1e-4) << "the playhead ignores the time scale";
}

TEST_P(AudioSystemTest, PlayOnAwakeWaitsForAnActiveObject) {
    auto& box = engine.create("box");
    box.setActive(false);
    auto& s = speaker(&box);
    s.playOnAwake = true;
    frames(5);
    EXPECT_FALSE(s.isPlaying());
    box.setActive(true);
    frames(2);
    EXPECT_TRUE(s.isPlaying());
    // The five frames spent inactive do not use up the start on awake. Of the two after it, one
    // starts the sound and one moves it on by a frame.
    EXPECT_NEAR(s.time(), kFrame, 1e-5);
}

TEST_P(AudioSystemTest, DeactivatedSourceFallsSilentAtOnce) {
    auto& box = engine.create("box");
    auto& s = speaker(&box);
    s.loop = true;
    s.playOnAwake = true;
    frames(10);
    ASSERT_TRUE(s.isPlaying());
    // Without a device the source counts as playing but has no voice, so the expected answer is
    // the test's own parameter.
    EXPECT_EQ(audio->voiceOf(s).has_value(), GetParam());
    box.setActive(false);
    // Checked without a frame in between: the silence comes from setActive itself.
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(audio->voiceOf(s).has_value());
    EXPECT_EQ(audio->voicesInUse(), 0);
    box.setActive(true);
    frames(3);
    EXPECT_FALSE(s.isPlaying()) << "play on awake happens once";
}

TEST_P(AudioSystemTest, DestroyedSourceFallsSilentAndIsForgotten) {
    auto& s = speaker();
    s.loop = true;
    s.play();
    frames(3);
    EXPECT_EQ(audio->sourceCount(), 1u);
    engine.destroy(s.object());
    frames(1);
    EXPECT_EQ(audio->sourceCount(), 0u);
    EXPECT_EQ(audio->voicesInUse(), 0);
}

TEST_P(AudioSystemTest, OneShotEndsAndLoopWrapsThroughFrames) {
    auto& shot = speaker(nullptr, 0.25f);
    auto& music = speaker(nullptr, 0.25f);
    music.loop = true;
    shot.play();
    music.play();
    frames(1 + 21);  // start frame, then 0.35 s
    EXPECT_FALSE(shot.isPlaying());
    EXPECT_TRUE(music.isPlaying());
    // 21 frames are 0.35 seconds. The shot of 0.25 is over by then, while the loop has wrapped
    // once and stands at 0.10.
    EXPECT_NEAR(music.time(), 21 * kFrame - 0.25f, 1e-4);
    EXPECT_FALSE(audio->voiceOf(shot).has_value()) << "a finished voice goes back to the pool";
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioSystemTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Device") : std::string("Silent"); });

TEST(AudioSystemSilent, WithoutDeviceNothingIsLogged) {
    Log::clear();
    Engine engine;
    AudioSystem audio(engine, false);
    EXPECT_FALSE(audio.hasDevice());
    auto& s = engine.create("s").add<AudioSource>();
    s.clip = synth::tone(220, 1);
    s.play();
    engine.frame(kFrame);
    engine.frame(kFrame);
    EXPECT_NEAR(s.time(), kFrame, 1e-5);
    EXPECT_EQ(audioLogLines(), 0);
}

TEST(AudioSystemSilent, DeviceThatWillNotOpenRunsSilentWithOneLine) {
    Log::clear();
    Engine engine;
    AudioSystem audio(engine, true, "no such output device");
    EXPECT_FALSE(audio.hasDevice());
    auto& s = engine.create("s").add<AudioSource>();
    s.clip = synth::tone(220, 1);
    s.pitch = 2;
    s.play();
    for (int i = 0; i < 11; ++i) engine.frame(kFrame);
    // The first of the 11 frames starts the sound and the other 10 count double at pitch 2, so the
    // playhead has moved by 20 frames.
    EXPECT_NEAR(s.time(), 20 * kFrame, 1e-4);
    EXPECT_FALSE(audio.voiceOf(s).has_value());
    // The failure to open is reported once and not again at each frame.
    EXPECT_EQ(audioLogLines(), 1);
}

// The game opens its device after the window's first frame: what began before is heard
// from where it has got to, and what was over by then is not heard at all.
TEST(AudioSystemLate, ADeviceOpenedLaterPicksUpThePlayheadsWhereTheyAre) {
    Engine engine;
    AudioSystem audio(engine, false);
    auto& music = engine.create("music").add<AudioSource>();
    music.clip = synth::tone(330, 2);
    music.loop = true;
    music.play();
    auto& blip = engine.create("blip").add<AudioSource>();
    // Three frames long, so it is over well before the device opens after 31.
    blip.clip = synth::tone(880, 0.05f);
    blip.play();
    for (int i = 0; i < 31; ++i) engine.frame(kFrame);  // start frame, then 0.5 s
    audio.openDevice();
    if (!audio.hasDevice()) GTEST_SKIP() << "no OpenAL device here";
    engine.frame(kFrame);
    const auto v = audio.voiceOf(music);
    ASSERT_TRUE(v) << "a source playing before the device came gets a voice";
    EXPECT_TRUE(v->playing);
    EXPECT_TRUE(v->looping);
    // 30 frames of playing put the playhead at 0.5 seconds. The tolerance is wide because the
    // device runs on in real time.
    EXPECT_NEAR(v->offset, 30 * kFrame, 0.05f) << "at its playhead, not from the start";
    EXPECT_FALSE(audio.voiceOf(blip).has_value()) << "a sound over before the device came stays unheard";
    audio.openDevice();  // asked again: the same device, nothing new
    EXPECT_TRUE(audio.hasDevice());
    EXPECT_EQ(audio.voicesInUse(), 1);
}

// Tests that look at the device's own voices and buffers, and so have no silent variant.
class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!audio->hasDevice()) GTEST_SKIP() << "no OpenAL device here";
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    Engine engine;
    std::unique_ptr<AudioSystem> audio = std::make_unique<AudioSystem>(engine, true);
    AudioSource& source = engine.create("speaker").add<AudioSource>();
};

TEST_F(AudioDeviceTest, VoiceMirrorsVolumePitchLoopAndState) {
    source.clip = synth::tone(330, 2);
    source.volume = 0.25f;
    source.pitch = 1.5f;
    source.loop = true;
    source.play();
    frames(1);
    auto v = audio->voiceOf(source);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->playing);
    EXPECT_FLOAT_EQ(v->gain, 0.25f);
    EXPECT_FLOAT_EQ(v->pitch, 1.5f);
    EXPECT_TRUE(v->looping);

    source.volume = 0.5f;
    source.loop = false;
    source.pause();
    frames(1);
    v = audio->voiceOf(source);
    ASSERT_TRUE(v);
    // A paused source keeps its voice, and changes to it still arrive. A stopped one gives its
    // voice back to the pool.
    EXPECT_TRUE(v->paused);
    EXPECT_FLOAT_EQ(v->gain, 0.5f);
    EXPECT_FALSE(v->looping);

    source.play();
    frames(1);
    v = audio->voiceOf(source);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->playing);

    source.stop();
    frames(1);
    EXPECT_FALSE(audio->voiceOf(source));
    EXPECT_EQ(audio->voicesInUse(), 0);
}

TEST_F(AudioDeviceTest, SeekMovesTheDeviceToThePlayhead) {
    source.clip = synth::tone(330, 2);
    source.play();
    frames(2);
    // 1.5 lies inside the clip of 2 seconds. The next frame carries the seek to the device.
    source.setTime(1.5f);
    frames(1);
    auto v = audio->voiceOf(source);
    ASSERT_TRUE(v);
    // The device plays on between the seek and the read-back; the null driver mixes
    // in real time, so allow a little.
    EXPECT_NEAR(v->offset, 1.5f, 0.1f);
    EXPECT_NEAR(source.time(), 1.5f, 1e-6) << "the seek frame does not also advance";
}

TEST_F(AudioDeviceTest, ClipsComeAndGoWhileTheDeviceIsOpen) {
    auto first = synth::tone(330, 1);
    // Watches the clip without keeping it alive, so expired() tells when the last owner has let
    // go.
    std::weak_ptr<AudioClip> watch = first;
    source.clip = first;
    source.play();
    frames(2);
    ASSERT_NE(first->backend, nullptr) << "uploaded on first use";
    first.reset();
    source.clip = synth::tone(660, 1);  // the voice still holds the old buffer here
    // The test and the source have both dropped the clip, so the voice is what still owns it. The
    // next frame moves the voice to the new clip and frees the old one.
    EXPECT_FALSE(watch.expired());
    frames(1);
    EXPECT_TRUE(watch.expired()) << "the old clip goes once the voice lets go of it";
    auto v = audio->voiceOf(source);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->playing);
}

TEST_F(AudioDeviceTest, ClipOutlivingTheDeviceLosesItsBuffer) {
    auto clip = synth::tone(330, 1);
    source.clip = clip;
    source.play();
    frames(1);
    ASSERT_NE(clip->backend, nullptr);
    // The clip and the source outlive the system here. Its end must clear the clip's backend, or
    // the clip would be left with a buffer of a device that is gone.
    audio.reset();
    EXPECT_EQ(clip->backend, nullptr);
    // A new device uploads it again.
    audio = std::make_unique<AudioSystem>(engine, true);
    source.play();
    frames(1);
    EXPECT_NE(clip->backend, nullptr);
    EXPECT_TRUE(audio->voiceOf(source));
}

TEST_F(AudioDeviceTest, MoreSourcesThanVoicesStillKeepTime) {
    Log::clear();
    auto clip = synth::tone(440, 1);
    std::vector<AudioSource*> many;
    // 40 sources compete for at most 32 voices, so at least 8 have to wait.
    for (int i = 0; i < 40; ++i) {
        auto& s = engine.create("crowd").add<AudioSource>();
        s.clip = clip;
        s.loop = true;
        s.play();
        many.push_back(&s);
    }
    frames(4);
    EXPECT_LE(audio->voicesInUse(), 32);
    EXPECT_GT(audio->voicesInUse(), 0);
    // Those without a voice advance like the rest: one frame to start, then three. The shortage
    // itself is logged once, not once per source.
    for (auto* s : many) EXPECT_NEAR(s->time(), 3 * kFrame, 1e-5);
    EXPECT_EQ(audioLogLines(), 1);
    // Voices freed by others are picked up by the waiting sources.
    for (int i = 0; i < 20; ++i) many[static_cast<std::size_t>(i)]->stop();
    frames(1);
    // The 20 that still play now fit into the voices, so each must have one after a single frame.
    for (int i = 20; i < 40; ++i) EXPECT_TRUE(audio->voiceOf(*many[static_cast<std::size_t>(i)])) << i;
}

}  // namespace
}  // namespace af
