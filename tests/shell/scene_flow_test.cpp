// The launch screen, the resume points, the scene openers and the tutorial's end screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "shell/boot.h"
#include "shell/launch.h"
#include "shell/scene_flow.h"
#include "shell/time_scale.h"
#include "shell/tutorial_screen.h"
#include "state/keys.h"
#include "tests/shell/shell_fixture.h"

namespace af {
namespace {

using testing::kFrame;

// ---------------------------------------------------------------- launch screen

class Launch : public testing::ShellTest {
protected:
    // Builds the screen with the loading sign and the button hidden and the language choice shown,
    // so a test can tell which of them LoadScene switches. Callers check objects and stored values
    // without running a frame, so they rely on the component having started by the time make()
    // returns.
    LoadScene& launch(bool firstStartField = false) {
        loading = &object("Loading", false);
        button = &object("StartButton", false);
        lang = &object("LangChoice");
        return make<LoadScene>("Launch", [&](LoadScene& l) {
            l.loading = loading;
            l.button = button;
            l.lang = lang;
            l.firstStart = firstStartField;
        });
    }
    // Game seconds until the scene changes, or nothing within `limit`.
    std::optional<double> secondsToLoad(double limit = 20) {
        // The limit is counted on the game clock, not in frames, so the loop needs a running clock
        // to end. While the time scale is 0, step with frames() instead, as
        // AStoppedClockHoldsTheWait does.
        const double begin = engine.time().time;
        while (engine.time().time - begin < limit) {
            engine.frame(kFrame);
            // An empty name means no scene has been opened yet. A test that loads one beforehand
            // needs its own loop, as LaterStartsOpenTheRecordedSceneAfterFiveSeconds has.
            if (!scene().empty()) return engine.time().time - begin;
        }
        return std::nullopt;
    }
    // Set anew by each launch() call and null before the first one.
    SceneObject *loading = nullptr, *button = nullptr, *lang = nullptr;
};

TEST_F(Launch, AFreshStoreWritesTheLanguageAndWaitsForTheButton) {
    LoadScene& l = launch();
    EXPECT_EQ(prefs().get(keys::kLang), "ENG");
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(lang->activeSelf()) << "the language choice stays as the scene has it";
    // Without a press nothing loads in 30 game seconds, six times the wait that follows the
    // button.
    EXPECT_FALSE(secondsToLoad(30));
    EXPECT_FALSE(loading->activeSelf());

    l.lessgo();
    EXPECT_EQ(prefs().get(keys::kFirstStart), 1);
    EXPECT_TRUE(loading->activeSelf());
    const auto t = secondsToLoad();
    ASSERT_TRUE(t);
    // The wait counts from the press. The slack of three frames, 0.05 s, allows for a clock that
    // moves in steps of 1/60 s.
    EXPECT_GE(*t, 5.0);
    EXPECT_LT(*t, 5.0 + 3 * kFrame);
    EXPECT_EQ(scene(), "ZIKU_ARKADE");
}

TEST_F(Launch, LaterStartsOpenTheRecordedSceneAfterFiveSeconds) {
    struct Case {
        const char* lvl;           // null: absent
        bool keyStored, field;     // "firstStart" = 1 stored; the field set by the scene
        const char* expected;
    };
    // An absent and an empty scene name both lead to ZIKU_ARKADE. The last row stores no
    // "firstStart" key: the field set by the scene is enough on its own to make it a later start.
    const Case cases[] = {
        {"arc_TEMP0", true, false, "arc_TEMP0"},
        {nullptr, true, false, "ZIKU_ARKADE"},
        {"", true, false, "ZIKU_ARKADE"},
        {"MainMenu", false, true, "MainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        prefs().deleteAll();
        prefs().set(keys::kLang, "Standard");
        if (c.lvl) prefs().set(keys::kLaunchLevel, c.lvl);
        if (c.keyStored) prefs().set(keys::kFirstStart, 1);
        engine.loadScene("A11_end");  // a clean slate between cases
        launch(c.field);
        EXPECT_FALSE(lang->activeSelf());
        EXPECT_FALSE(button->activeSelf());
        EXPECT_EQ(prefs().get(keys::kLang), "Standard") << "only a first start writes the language";
        // The active scene is already A11_end here, so the loop waits for that name to change;
        // secondsToLoad() would return after one frame.
        const double begin = engine.time().time;
        while (scene() == "A11_end" && engine.time().time - begin < 10) engine.frame(kFrame);
        EXPECT_EQ(scene(), c.expected);
        EXPECT_GE(engine.time().time - begin, 5.0);
        EXPECT_LT(engine.time().time - begin, 5.0 + 3 * kFrame);
    }
}

TEST_F(Launch, TheStartButtonUsesTheSceneReadBeforeTheFirstFrame) {
    LoadScene& l = launch();
    engine.frame(kFrame);
    prefs().set(keys::kLaunchLevel, "MainMenu");  // too late for this screen
    l.lessgo();
    ASSERT_TRUE(secondsToLoad());
    // The name was absent when the screen started, so the default still opens although MainMenu is
    // stored by the time of the press.
    EXPECT_EQ(scene(), "ZIKU_ARKADE");
}

TEST_F(Launch, AStoppedClockHoldsTheWait) {
    prefs().set(keys::kFirstStart, 1);
    launch();
    setTimeScale(engine, 0);
    // 900 frames of 1/60 s would be 15 seconds on a running clock, three times the wait, so a
    // timer that ignored the time scale would have fired.
    frames(900);
    EXPECT_EQ(scene(), "");
    setTimeScale(engine, 1);
    EXPECT_TRUE(secondsToLoad());
}

// A save from another version (or edited) may name a scene this build lacks: the start
// goes on to the boot screen, which resumes the player's progress, and says why.
TEST_F(Launch, AnUnknownRecordedSceneOpensTheBootScreenAndSaysSo) {
    prefs().set(keys::kFirstStart, 1);
    prefs().set(keys::kLaunchLevel, "Nowhere");
    launch();
    ASSERT_TRUE(secondsToLoad(8));
    EXPECT_EQ(scene(), "ZIKU_ARKADE");
    bool logged = false;
    for (const auto& line : Log::lines()) logged |= line.find("'Nowhere'") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---------------------------------------------------------------- resume points

class Flow : public testing::ShellTest {};

// The object first writes its index if CanSave is set, then reads the stored one back if CanLoad
// is set and opens that scene unless it is 0.
TEST_F(Flow, SaveRecordsThenResumes) {
    struct Case {
        bool canSave, canLoad;
        int scene;
        std::optional<int> stored;  // "SavedScene" before
        int savedAfter;
        const char* opened;  // "" stays
    };
    // Scenes are named by build index, so a stored 5 opens "S". In the second row the 0 just saved
    // replaces the 5 before loading, and nothing opens. In the fourth, nothing is stored, so the
    // index 7 is overwritten by the fallback 0.
    const Case cases[] = {
        {true, true, 3, std::nullopt, 3, "Loading"},
        {true, true, 0, 5, 0, ""},
        {false, true, 0, 5, 5, "S"},
        {false, true, 7, std::nullopt, 0, ""},
        {true, false, 10, 2, 10, ""},
        {false, false, 4, 2, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("CanSave " + std::to_string(c.canSave) + " CanLoad " + std::to_string(c.canLoad) + " scene " +
                     std::to_string(c.scene));
        prefs().deleteAll();
        // The check below looks at the first log line, so lines from the previous case must go.
        Log::clear();
        if (c.stored) prefs().set(keys::kSavedScene, *c.stored);
        engine.loadScene("A11_end");
        save& s = make<save>("Save", [&](save& s) {
            s.CanSave = c.canSave;
            s.CanLoad = c.canLoad;
            s.scene = c.scene;
        });
        frames(1);  // before the first frame: saving, then loading, which opens at once
        frames(1);
        EXPECT_EQ(prefs().get(keys::kSavedScene), c.savedAfter);
        EXPECT_EQ(scene(), *c.opened ? c.opened : "A11_end");
        const bool logged = !Log::lines().empty() && Log::lines().front() == "SOhRANIL)))";
        EXPECT_EQ(logged, c.canSave);
        if (c.canSave) {
            EXPECT_FALSE(prefs().hasUnsavedChanges()) << "a resume point is written at once";
        }
        // The object belongs to the scene it was made in, so its field is read only where that
        // scene stayed.
        if (!*c.opened) {
            EXPECT_EQ(s.scene, c.canLoad ? prefs().get(keys::kSavedScene) : c.scene);
        }
    }
}

TEST_F(Flow, TheLKeyOpensTheMapFromAnyScreenWithASaveObject) {
    // Both flags are off, so neither saving nor resuming can be what opens a scene here.
    make<save>("Save", [](save& s) { s.CanSave = s.CanLoad = false; });
    frames(2);
    engine.input().queuePress(Key::L);
    frames(1);
    EXPECT_EQ(scene(), "MainMenu");
}

TEST_F(Flow, ResetDataForgetsEverythingAndTheNextLaunchIsAFirstOne) {
    // Ints, strings and a float are stored under typed and plain names, to show that the reset
    // clears the whole store and not a chosen list of keys.
    for (const char* k : {"Loaded", "firstStart", "tryCount", "Files"}) prefs().setInt(k, 1);
    prefs().set(keys::kLang, "Standard");
    prefs().set(keys::kLaunchLevel, "MainMenu");
    prefs().set(keys::kUnitCount, 250.0f);
    save& s = make<save>("Save", [](save& s) {
        s.CanLoad = false;
        s.scene = 10;
    });
    frames(1);
    s.ResetData();
    EXPECT_EQ(s.scene, 0);
    int left = 0;
    prefs().forEach([&](const std::string&, const Store::Value&) { ++left; });
    EXPECT_EQ(left, 0);

    // The next launch: the start button, the default language, and an installer on the boot screen.
    engine.loadScene("Launch");
    SceneObject& button = object("StartButton", false);
    make<LoadScene>("Launch", [&](LoadScene& l) { l.button = &button; });
    EXPECT_TRUE(button.activeSelf());
    EXPECT_EQ(prefs().get(keys::kLang), "ENG");
    SceneObject& installer = object("Installer");
    make<progress>("Boot", [&](progress& p) { p.Mains = {&installer}; });
    // One second without a press: the installer, created active, must stay on, and no scene may
    // open.
    frames(60);
    EXPECT_TRUE(installer.activeSelf());
    EXPECT_EQ(scene(), "Launch");
}

// The recorder writes nothing by itself, as the first check shows. Creating the call object is
// what triggers it, with no frame needed.
TEST_F(Flow, CallRecordsTheLaunchSceneWhenCreated) {
    save2& recorder = make<save2>("Recorder", [](save2& r) { r.scene = "Tutorial"; });
    EXPECT_EQ(prefs().get(keys::kLaunchLevel), "");
    make<call>("Call", [&](call& c) { c.tgScript = &recorder; });
    EXPECT_EQ(prefs().get(keys::kLaunchLevel), "Tutorial");
}

TEST_F(Flow, ScenemanRunsAStoppedClockWhileItsSceneLoads) {
    setTimeScale(engine, 0);
    int loads = 0;
    engine.onSceneChange([&] { ++loads; });
    // The opener is created in the middle of a frame, so the checks after it see the state before
    // the load has gone through. Index 4 is "Tutorial".
    inFrame([&] { make<sceneman>("Opener", [](sceneman& s) { s.where = 4; }); });
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_EQ(scene(), "") << "asynchronous: not within the frame that asked";
    // Stopping the clock again tells a scale set once from one set on each frame of the load.
    setTimeScale(engine, 0);
    frames(1);
    EXPECT_EQ(scene(), "Tutorial");
    EXPECT_EQ(engine.time().timeScale, 1.0f) << "held at 1 on every frame of the load";
    frames(10);
    EXPECT_EQ(loads, 1);
}

TEST_F(Flow, ScenemanToAMissingIndexStays) {
    // The fixture registers indexes 0 to 12, so 99 names no scene.
    make<sceneman>("Opener", [](sceneman& s) { s.where = 99; });
    frames(10);
    EXPECT_EQ(scene(), "");
}

TEST_F(Flow, QuitClosesTheApplication) {
    quit& q = make<quit>("Quit");
    EXPECT_FALSE(engine.quitRequested());
    q.Quit();
    EXPECT_TRUE(engine.quitRequested());
}

// ---------------------------------------------------------------- tutorial's end screen

class Tutorial : public testing::ShellTest {};

TEST_F(Tutorial, OneMessagePerTryAndTheHandOverAfterTheThird) {
    struct Case {
        std::optional<int> tries;
        const char* lang;  // null: absent
        const char* message;
        bool changed, done;
        const char* next;
    };
    // The try count picks the message, and an absent count acts as 0. Only the exact "ENG" selects
    // the English list; "eng", "Standard" and an absent key give the Russian one. The look changes
    // from 2 and the hand-over comes at 3, while 4 and -1 lie outside the lists and change
    // nothing.
    const Case cases[] = {
        {std::nullopt, "ENG", "e0", false, false, "Tutorial"},
        {0, "ENG", "e0", false, false, "Tutorial"},
        {1, "ENG", "e1", false, false, "Tutorial"},
        {1, nullptr, "r1", false, false, "Tutorial"},
        {2, "ENG", "e2", true, false, "Tutorial"},
        {2, "Standard", "r2", true, false, "Tutorial"},
        {3, "ENG", "e3", true, true, "ZIKU_ARKADE"},
        {3, "eng", "r3", true, true, "ZIKU_ARKADE"},
        {4, "ENG", "authored", false, false, "Tutorial"},
        {-1, "ENG", "authored", false, false, "Tutorial"},
    };
    for (const Case& c : cases) {
        // -100 marks an absent count in the trace, apart from the real cases 0 and -1.
        SCOPED_TRACE(std::to_string(c.tries.value_or(-100)) + " " + (c.lang ? c.lang : "(absent)"));
        prefs().deleteAll();
        if (c.tries) prefs().set(keys::kTryCount, *c.tries);
        if (c.lang) prefs().set(keys::kLang, c.lang);
        engine.loadScene("A11_end");
        SceneObject& black = object("black");
        SceneObject& white = object("white", false);
        Image& pauseImage = object("pause").add<Image>();
        pauseImage.color = {1, 1, 1, 1};
        Text& text = object("text").add<Text>();
        text.text = "authored";
        TutorialGameplay& t = make<TutorialGameplay>("EndPanel", [&](TutorialGameplay& t) {
            t.black = &black;
            t.white = &white;
            t.pause = &pauseImage;
            t.text = &text;
            t.eng = {"e0", "e1", "e2", "e3"};
            t.rus = {"r0", "r1", "r2", "r3"};
        });
        EXPECT_EQ(text.text, c.message);
        EXPECT_EQ(black.activeSelf(), !c.changed);
        EXPECT_EQ(white.activeSelf(), c.changed);
        // The red channel drops to 0 while alpha stays at 1, so the image darkens without fading
        // out.
        EXPECT_EQ(pauseImage.color.r, c.changed ? 0.0f : 1.0f);
        EXPECT_EQ(pauseImage.color.a, 1.0f);
        EXPECT_EQ(t.Done, c.done);
        EXPECT_EQ(prefs().get(keys::kSavedLevel), c.done ? "arc_TEMP0" : "");

        // The continue button brings up the helper, which hands over at once.
        SceneObject& helper = object("Help", false);
        // The helper is attached to an inactive object, so it acts only once the hook activates
        // it.
        make<TutorialGameplay_help>(helper, [&](TutorialGameplay_help& h) { h.a = &t; });
        inFrame([&] { helper.setActive(true); });
        // Each case starts in A11_end, so "Tutorial" proves that the tutorial was opened again and
        // not that nothing happened.
        EXPECT_EQ(scene(), c.next);
    }
}

TEST_F(Tutorial, AShortListLeavesTheMessageButStillHandsOver) {
    prefs().set(keys::kTryCount, 3);
    prefs().set(keys::kLang, "ENG");
    Text& text = object("text").add<Text>();
    text.text = "authored";
    TutorialGameplay& t = make<TutorialGameplay>("EndPanel", [&](TutorialGameplay& t) {
        t.text = &text;
        // Try 3 needs a fourth entry and the list has two. The lookup must leave the text alone
        // without skipping the rest of the third try. The black, white and pause fields are left
        // unassigned as well.
        t.eng = {"e0", "e1"};
    });
    EXPECT_EQ(text.text, "authored");
    EXPECT_TRUE(t.Done);
    inFrame([&] { t.restart(); });
    EXPECT_EQ(scene(), "ZIKU_ARKADE");
}

}  // namespace
}  // namespace af
