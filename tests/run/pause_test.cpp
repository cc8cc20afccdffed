// Freezing and resuming, and which device keys pause in which state.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/input.h"
#include "run/run_controller.h"
#include "run/pause.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

// Checks that pausing stops the game clock and the music, and that device keys reach it under the
// right conditions. SetUp puts pause and pause_chek on one object and gives pause_chek a Main
// whose GO flag says whether the run is over. The key cases queue a press and run frames;
// pause_chek then decides whether to call on pause, and a timeScale of 0 is the sign that it did.
class PauseTest : public testing::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        panel = &object("pause panel");
        panel->setActive(false);
        SceneObject& holder = object("pause");
        engine.build([&] {
            music = &holder.add<AudioSource>();
            anim = &holder.add<Animator>();
        });
        anim->addState("PauseOn", AnimClip{});
        p = &make<pause>(holder, [&](pause& b) {
            b.pausePanel = panel;
            b.Music = music;
            b.anim = anim;
        });
        SceneObject& runObj = object("run");
        run = &make<Main>(runObj);
        chek = &make<pause_chek>(holder, [&](pause_chek& c) {
            c.Pause = p;
            c.player = run;
        });
    }

    SceneObject* panel = nullptr;
    AudioSource* music = nullptr;
    Animator* anim = nullptr;
    pause* p = nullptr;
    Main* run = nullptr;
    pause_chek* chek = nullptr;
};

TEST_F(PauseTest, SetPauseFreezesAndPauseOffResumes) {
    // One second of silence: 48000 samples at 48000 per second. The source needs a clip to count
    // as playing, and that is long enough to outlast the case.
    music->clip = std::make_shared<AudioClip>(std::vector<float>(48000, 0.0f), 48000);
    music->play();
    ASSERT_TRUE(music->isPlaying());
    p->SetPause();
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(anim->currentState(), "PauseOn");
    // SetPause leaves showing the panel to its animation, and the state added here has an empty
    // clip. Without this line the panel would already be hidden and PauseOff would prove nothing.
    panel->setActive(true);  // the animation shows it
    p->PauseOff();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(music->isPlaying());
}

struct KeyRow {
    const char* name;
    Engine::Platform platform;
    Key key;
    bool heldOnly;  // looked at in the frame after the press, when the key is held but not new
    bool gameOver;
    bool pauses;
    friend void PrintTo(const KeyRow& r, std::ostream* os) { *os << r.name; }
};

class PauseKeys : public PauseTest, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(PauseKeys, PausesAsTheDeviceAndStateSay) {
    const KeyRow& row = GetParam();
    engine.setPlatform(row.platform);
    run->GO = row.gameOver;
    frames(1);
    engine.input().queuePress(row.key);
    frames(1);
    if (row.heldOnly) {
        // The frame of the press may have paused already. Setting the scale back to 1 makes the
        // result depend on the next frame alone, when the key is merely held: DeskEscapeHeld stays
        // at 1, DroidBackHeld drops to 0 again.
        engine.time().timeScale = 1;
        frames(1);
    }
    EXPECT_EQ(engine.time().timeScale == 0.0f, row.pauses);
}

constexpr auto kDesk = Engine::Platform::Desktop;
constexpr auto kDroid = Engine::Platform::Android;
// On the desktop a new Escape press pauses, and just while the run lasts. On Android a held key is
// enough, and Escape and Home work even after game over, while Menu does not.
INSTANTIATE_TEST_SUITE_P(
    Keys, PauseKeys,
    ::testing::Values(KeyRow{"DeskEscape", kDesk, Key::Escape, false, false, true},
                      KeyRow{"DeskEscapeAfterGameOver", kDesk, Key::Escape, false, true, false},
                      KeyRow{"DeskEscapeHeld", kDesk, Key::Escape, true, false, false},
                      KeyRow{"DeskHome", kDesk, Key::Home, false, false, false},
                      KeyRow{"DeskMenu", kDesk, Key::Menu, false, false, false},
                      KeyRow{"DroidBackHeld", kDroid, Key::Escape, true, false, true},
                      KeyRow{"DroidBackHeldAfterGameOver", kDroid, Key::Escape, true, true, true},
                      KeyRow{"DroidHomeAfterGameOver", kDroid, Key::Home, true, true, true},
                      KeyRow{"DroidMenuHeld", kDroid, Key::Menu, true, false, true},
                      KeyRow{"DroidMenuAfterGameOver", kDroid, Key::Menu, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PauseTest, HeldKeyRestartsThePauseAnimationEveryFrame) {
    engine.setPlatform(Engine::Platform::Android);
    AnimClip clip;
    clip.duration = 10;
    anim->addState("PauseOn", clip);
    engine.input().queuePress(Key::Home);
    frames(1);
    // The clip is moved on by hand, since the pause has stopped game time. The key is still down,
    // so the next frame must put the state back to 0.
    anim->advance(0.5f, 0.5f);
    ASSERT_GT(anim->stateTime(), 0.0f);
    frames(1);
    EXPECT_EQ(anim->stateTime(), 0.0f);
}

TEST_F(PauseTest, WithoutAControllerToAskTheBackButtonStillPauses) {
    chek->player = nullptr;
    engine.input().queuePress(Key::Escape);
    frames(1);
    EXPECT_EQ(engine.time().timeScale, 0.0f);
}

}  // namespace
}  // namespace af
