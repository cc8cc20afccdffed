// The shell's scenes built as the game builds them: the boot screens connect by themselves
// once installed, and lead on from every state a save can be in.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/render/animation.h"
#include "platform/render/components.h"
#include "platform/render/ui_input.h"
#include "platform/store/store.h"
#include "run/death_beat.h"
#include "run/process_values.h"
#include "scenes/scenes.h"
#include "shell/glitch.h"
#include "state/keys.h"
#include "tests/support/fresh_state.h"

namespace af {
namespace {

constexpr float kFrame = 1.0f / 60;

// Loads no scene up front, because the tests first write the save they want and then load: the
// screens decide from the store what to show and where to lead. A missing save is as much a case
// as a full one.
class ShellScenes : public ::testing::Test {
protected:
    ShellScenes() { registerScenes(engine); }

    // Runs until the scene changes or `seconds` of game time pass; the seconds it took.
    double untilLeft(double seconds) {
        // A copy of the name, to compare with after the scene has changed. The limit is counted in
        // game time, so the clock must be running; a result of at least `seconds` usually means
        // that the scene never changed.
        const std::string from = engine.activeScene();
        const double begin = engine.time().time;
        while (engine.activeScene() == from && engine.time().time - begin < seconds) engine.frame(kFrame);
        return engine.time().time - begin;
    }
    SceneObject* named(const std::string& name) {
        for (const auto& o : engine.objects())
            if (!o->destroyed() && o->name() == name) return o.get();
        return nullptr;
    }
    // False both for a hidden object and for one that does not exist, so a negative check says
    // nothing about which it was.
    bool shown(const std::string& name) {
        SceneObject* o = named(name);
        return o && o->activeInHierarchy();
    }
    void click(const std::string& name) {
        SceneObject* o = named(name);
        // Requires the object to be visible, as for a real player. A failure returns from this
        // helper while the test itself continues.
        ASSERT_TRUE(o && o->activeInHierarchy()) << name;
        engine.input().queuePointer({true, {}, o});
        engine.input().queuePointer({false, {}, o});
        engine.frame(kFrame);
    }
    // The least a save holds once installed: both flags and a resume point.
    void installed() {
        prefs().set(keys::kLoaded, 1);
        prefs().set(keys::kFirstStart, 1);
        prefs().set(keys::kSavedLevel, "arc_TEMP0");
    }

    testing::FreshState fresh;
    Engine engine;
    AnimationSystem animation{engine};
    UiInput ui{engine};
};

TEST_F(ShellScenes, AnInstalledBootScreenConnectsToTheResumePointOrTheStoredScene) {
    struct Case {
        int savedScene;
        const char* opened;
    };
    // 0 leads to the resume point, 4 to the stored scene, and 99 must fall back to the resume
    // point instead of leaving the player stuck.
    for (const Case c : {Case{0, "arc_TEMP0"}, Case{4, "Tutorial"}, Case{99, "arc_TEMP0"}}) {
        SCOPED_TRACE(c.opened);
        // Wipes what the previous pass and the scene it opened have stored, so that each case
        // differs only in its saved scene.
        prefs().deleteAll();
        installed();
        prefs().set(keys::kSavedScene, c.savedScene);
        engine.loadScene("ZIKU_ARKADE");
        engine.frame(kFrame);
        EXPECT_FALSE(shown("Window")) << "the installer is hidden";
        EXPECT_FALSE(shown("EnglishButton"));
        const double t = untilLeft(5);
        EXPECT_EQ(engine.activeScene(), c.opened);
        EXPECT_GE(t, 2.0);
        // The connection takes 2 s; four frames, about 0.07 s, are allowed for starting and for
        // the change of scene.
        EXPECT_LT(t, 2.0 + 4 * kFrame);
    }
}

TEST_F(ShellScenes, TheLoadingSceneConnectsOnceInstalledAndOffersTheInstallerBefore) {
    installed();
    // Differs from the resume point set by installed, so reaching it proves that the stored value
    // was read.
    prefs().set(keys::kSavedLevel, "Tutorial");
    engine.loadScene("Loading");
    untilLeft(3);
    EXPECT_EQ(engine.activeScene(), "Tutorial");

    prefs().deleteAll();
    engine.loadScene("Loading");
    // Much longer than the time in which an installed save has already left this scene.
    untilLeft(5);
    EXPECT_EQ(engine.activeScene(), "Loading") << "nothing to connect to before the installation";
    EXPECT_TRUE(shown("NotInstalled"));
    click("InstallButton");
    engine.frame(kFrame);
    EXPECT_EQ(engine.activeScene(), "ZIKU_ARKADE");
    EXPECT_TRUE(shown("EnglishButton"));
}

TEST_F(ShellScenes, TheLaunchScreenPicksTheLanguageOnScreen) {
    engine.loadScene("Launch");
    engine.frame(kFrame);
    // The store was empty, so the screen itself has written the default language.
    EXPECT_EQ(prefs().get(keys::kLang), "ENG");
    EXPECT_TRUE(shown("StartButton"));
    EXPECT_EQ(named("Subtitle")->get<Text>()->text, "one button. every press flips you.");
    click("LangRussian");
    // Russian is stored under the value "Standard", not under a short code like "ENG".
    EXPECT_EQ(prefs().get(keys::kLang), "Standard");
    EXPECT_EQ(named("Subtitle")->get<Text>()->text, "одна кнопка. каждое нажатие — разворот.");
    EXPECT_EQ(named("LanguageSwitch")->children()[0]->get<Text>()->text, "RUSSIAN");
    click("LanguageSwitch");
    EXPECT_EQ(prefs().get(keys::kLang), "ENG");
    EXPECT_EQ(named("Subtitle")->get<Text>()->text, "one button. every press flips you.");
    EXPECT_EQ(named("LanguageSwitch")->children()[0]->get<Text>()->text, "ENGLISH");
    click("StartButton");
    EXPECT_FALSE(shown("StartButton")) << "one start is enough";
    EXPECT_TRUE(shown("LoadingIndicator"));
    // The limit of 6 s lies beyond the expected 5 s, so a start that never leads on fails here
    // instead of passing by timeout.
    EXPECT_NEAR(untilLeft(6), 5.0, 3 * kFrame);
    EXPECT_EQ(engine.activeScene(), "ZIKU_ARKADE");
}

TEST_F(ShellScenes, TheLaunchScreenCanCloseTheGame) {
    engine.loadScene("Launch");
    engine.frame(kFrame);
    click("QuitButton");
    // Quitting is a request the engine records, which is why the test can go on and read it.
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(ShellScenes, TheTutorialsThirdTryHandsOverToTheBootScreen) {
    installed();
    prefs().set(keys::kLang, "ENG");
    prefs().set(keys::kTryCount, 2);
    engine.loadScene("Tutorial");
    engine.frame(kFrame);
    // The run's end shows the panel; its message is chosen for the try count then.
    prefs().set(keys::kTryCount, 3);
    // Stands in for the end of a run. The count must already be 3, since the message is picked
    // when the panel appears.
    named("GameOver")->setActive(true);
    engine.frame(kFrame);
    EXPECT_TRUE(shown("TutorialLight"));
    EXPECT_EQ(named("TutorialMessage")->get<Text>()->text, "Test complete. The real corridors are waiting for you.");
    EXPECT_EQ(prefs().get(keys::kLaunchLevel), "ZIKU_ARKADE");
    // The panel's buttons ignore clicks during the beat, so the continue click has to wait it out.
    for (float t = 0; t < DeathBeat::kBeat; t += kFrame) engine.frame(kFrame);  // the panel's beat
    click("TutorialContinue");
    engine.frame(kFrame);
    EXPECT_EQ(engine.activeScene(), "ZIKU_ARKADE");
}

TEST_F(ShellScenes, EnteringTheSecondActBringsTheGlitchIntoEveryLaterScene) {
    installed();
    prefs().set(keys::kLang, "ENG");
    // The full set of six files, with which the map offers the second act.
    prefs().set(keys::kFiles, 6);
    engine.loadScene("MainMenu");
    engine.frame(kFrame);
    EXPECT_FALSE(GlitchText::isCreated) << "not before the second act";
    click("Act2Button");
    EXPECT_EQ(prefs().get(keys::kAct2), 1);
    // The text is replaced over some frames, not by the click itself.
    for (int i = 0; i < 8; ++i) engine.frame(kFrame);
    EXPECT_EQ(named("Title")->get<Text>()->text, "sorry");

    engine.loadScene("arc_TEMP0");
    for (int i = 0; i < 8; ++i) engine.frame(kFrame);
    EXPECT_NE(named("Glitch"), nullptr) << "the glitch survives the scene change";
    EXPECT_EQ(named("Hint")->get<Text>()->text, "sorry");

    // A later visit of the map once the act has begun finds the glitch again.
    resetProcessValues();
    // Together with the reset of the process values this imitates a new start of the game: the
    // static flag and the object are gone, and what remains is the stored act, from which the map
    // must bring the glitch back.
    engine.destroy(*named("Glitch"));
    engine.loadScene("MainMenu");
    engine.frame(kFrame);
    EXPECT_TRUE(GlitchText::isCreated);
}

TEST_F(ShellScenes, TheMapsResetControlErasesEverythingBehindAConfirmation) {
    installed();
    // A value unlike the empty store's 0, so that keeping it after "no" and losing it after "yes"
    // can be told apart.
    prefs().set(keys::kUnitCount, 900.0f);
    engine.loadScene("MainMenu");
    engine.frame(kFrame);
    click("ResetButton");
    EXPECT_TRUE(shown("ResetConfirm"));
    click("ResetNo");
    EXPECT_FALSE(shown("ResetConfirm"));
    EXPECT_EQ(prefs().get(keys::kUnitCount), 900.0f);
    click("ResetButton");
    click("ResetYes");
    EXPECT_EQ(engine.activeScene(), "Launch");
    // With the store erased these keys read as 0 again, which is what makes the launch screen
    // treat the next start as the first.
    EXPECT_EQ(prefs().get(keys::kLoaded), 0);
    EXPECT_EQ(prefs().get(keys::kUnitCount), 0.0f);
    EXPECT_EQ(prefs().get(keys::kFirstStart), 0);
    engine.frame(kFrame);
    EXPECT_TRUE(shown("StartButton")) << "a first start again";
}

}  // namespace
}  // namespace af
