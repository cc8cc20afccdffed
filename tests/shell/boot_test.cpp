// The boot screen: the installer of a first launch and the connecting step of later ones.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "shell/boot.h"
#include "shell/time_scale.h"
#include "state/keys.h"
#include "tests/shell/shell_fixture.h"

namespace af {
namespace {

using testing::kFrame;

// A boot screen with every reference filled, as the scenes build it.
class Boot : public testing::ShellTest {
protected:
    // All three states get a default clip, so a test can tell which state was last played but
    // learns nothing about motion. Overlays and buttons share the same names, which lets state()
    // compare any of them.
    Animator& animated(SceneObject& o) {
        Animator& a = o.add<Animator>();
        for (const char* s : {"Fade_in", "Turn_on", "Turn_off"}) a.addState(s, AnimClip{});
        return a;
    }

    // Creates the whole screen in one build scope, so that the references are in place before
    // progress wakes. The pointer p is only set inside the lambda and is read after the scope has
    // closed. The flowchart and both overlays start inactive, which lets a test see the moment
    // something shows them. The objects belong to the engine, not to the fixture.
    progress& build() {
        progress* p = nullptr;
        engine.build([&] {
            mainA = &engine.create("MainA");
            mainB = &engine.create("MainB");
            flow = &engine.create("Flowchart0");
            flow->setActive(false);
            langText = &engine.create("LangText");
            backend = &engine.create("BackendConsole");
            black = &engine.create("Black");
            black->setActive(false);
            white = &engine.create("White");
            white->setActive(false);
            loading = &engine.create("LoadingObj");
            animated(*black);
            animated(*white);
            animated(*loading);
            SceneObject& b1 = engine.create("EnglishButton", mainA);
            SceneObject& b2 = engine.create("RussianButton", mainA);
            console = &engine.create("BootConsole").add<Text>();
            SceneObject& host = engine.create("Boot");
            p = &host.add<progress>();
            p->Mains = {mainA, mainB};
            p->Flowchart0 = flow;
            p->LangText = langText;
            p->BackendConsole = backend;
            p->Buttoms = {&animated(b1), &animated(b2)};
            p->BlackScreenObj = black;
            p->WhiteScreenObj = white;
            p->LoadingObj = loading;
            p->Console = console;
        });
        return *p;
    }
    // Gives an empty string while nothing has been played. The object must carry an Animator,
    // because the result of get is used unchecked.
    static const std::string& state(SceneObject* o) { return o->get<Animator>()->currentState(); }

    // Plain pointers to objects the engine owns. They are refilled by each build() and must not be
    // followed once a scene load has removed the screen.
    SceneObject *mainA = nullptr, *mainB = nullptr, *flow = nullptr, *langText = nullptr, *backend = nullptr;
    SceneObject *black = nullptr, *white = nullptr, *loading = nullptr;
    Text* console = nullptr;
};

TEST_F(Boot, TheInstallationWritesItsKeysEachAtItsStep) {
    progress& p = build();
    engine.frame(kFrame);
    // Taken after the first frame and right before the call, so each difference from begin is a
    // delay counted from StartLoading.
    const double begin = engine.time().time;
    p.StartLoading();
    EXPECT_EQ(prefs().get(keys::moduleKey(0)), 1) << "step 0 runs inside the call";

    struct Written {
        const char* key;
        double at;
        // A predicate rather than a stored value, because the keys differ in type: "graphics" is
        // the string "2" while "FpsLock" is the integer 999.
        std::function<bool()> present;
    };
    Store& s = prefs();
    const Written table[] = {
        {"graphics", 2.2, [&] { return s.getString("graphics") == "2"; }},
        {"FpsLock", 2.2, [&] { return s.getInt("FpsLock") == 999; }},
        {"MusicVolume", 3.5, [&] { return s.getFloat("MusicVolume") == 1.0f; }},
        {"SoundVolume", 3.5, [&] { return s.getFloat("SoundVolume") == 1.0f; }},
        {"Loaded", 6.5, [&] { return s.getInt("Loaded") == 1; }},
        {"SavedLVL", 6.5, [&] { return s.getString("SavedLVL") == "arc_TEMP0"; }},
    };
    // -1 means not seen yet. A key that is never written keeps it and fails the lower bound below.
    std::vector<double> firstSeen(std::size(table), -1);
    // Seven seconds run past the last step at 6.5. The store is polled after each frame and only
    // the first sighting counts.
    while (engine.time().time - begin < 7) {
        engine.frame(kFrame);
        for (std::size_t i = 0; i < std::size(table); ++i)
            if (firstSeen[i] < 0 && table[i].present()) firstSeen[i] = engine.time().time - begin;
    }
    for (std::size_t i = 0; i < std::size(table); ++i) {
        // A value may appear from its step's time up to one frame later: for 2.2 s that is 2.2 to
        // about 2.217. The 1e-6 absorbs rounding in the summed clock.
        EXPECT_GE(firstSeen[i], table[i].at - 1e-6) << table[i].key;
        EXPECT_LT(firstSeen[i], table[i].at + kFrame + 1e-6) << table[i].key;
    }
    // Nothing else was given a value: the store holds exactly the first settings.
    int keysStored = 0;
    // Seven is the six rows of the table plus the module key of step 0. An installer step that
    // stores another key has to raise this number.
    s.forEach([&](const std::string&, const Store::Value&) { ++keysStored; });
    EXPECT_EQ(keysStored, 7);
    EXPECT_EQ(s.getString("SavedLVL"), "arc_TEMP0");
    EXPECT_TRUE(flow->activeSelf());
}

TEST_F(Boot, TheConsoleShowsOneLineAtATimeInOrder) {
    progress& p = build();
    engine.frame(kFrame);
    const double begin = engine.time().time;
    p.StartLoading();
    // The first line is read straight after the call, before any frame, so StartLoading itself
    // must have written it.
    std::vector<std::pair<double, std::string>> shown{{0, console->text}};
    while (engine.time().time - begin < 8) {
        engine.frame(kFrame);
        // Only a change of text adds an entry, so the list holds each line once with the time it
        // appeared.
        if (console->text != shown.back().second) shown.emplace_back(engine.time().time - begin, console->text);
    }
    const std::pair<double, std::string> expected[] = {
        {0, "\n Download started."},
        {0.5, "\n Downloading Graphics Core..."},
        {1.5, "\n Installing Graphics Core..."},
        {2.2, "\n Downloading Audio System..."},
        {2.5, "\n Installing Audio System..."},
        {3.5, "\n Loading Scripts..."},
        {4.5, "\n \xE2\x95\xAA\xE2\x96\x84\xE2\x94\x94\xE2\x95\x9A\xE2\x95\xA0\xE2\x95\x9A\xE2\x95\xAA vodOZUV..."},
        {6.5, "\n Connecting..."},
    };
    // Has to stop the test on a mismatch: the loop below indexes expected by the size of shown and
    // would run past its end if there were extra lines.
    ASSERT_EQ(shown.size(), std::size(expected));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].second, expected[i].second) << "line " << i;
        EXPECT_NEAR(shown[i].first, expected[i].first, kFrame + 1e-6) << "line " << i;
        // The search starts at 1 to skip the break each line opens with. A second break would mean
        // the console appends instead of replacing.
        EXPECT_EQ(shown[i].second.find('\n', 1), std::string::npos) << "one line at a time";
    }
}

TEST_F(Boot, TheOverlaysFlashAndTheScreenDrops) {
    progress& p = build();
    engine.frame(kFrame);
    const double begin = engine.time().time;
    p.StartLoading();
    EXPECT_EQ(state(loading), "Fade_in");
    EXPECT_TRUE(white->activeSelf());
    EXPECT_TRUE(black->activeSelf());

    // Runs frames until t seconds after the call. The 1e-9 saves a needless extra frame when the
    // summed clock lands a hair below t. Calls must come with rising times, since a moment already
    // passed runs no frame.
    auto at = [&](double t) {
        while (engine.time().time - begin < t - 1e-9) engine.frame(kFrame);
    };
    // 1.98 s is reached on frame 119, at about 1.983 s, which is the last frame before the step at
    // 2.0.
    at(1.98);
    EXPECT_EQ(state(black), "");
    at(2.0);
    EXPECT_EQ(state(black), "Turn_on");
    EXPECT_TRUE(backend->activeSelf());
    at(2.2);
    EXPECT_EQ(state(black), "Turn_off");
    for (auto& b : p.Buttoms) EXPECT_EQ(b->currentState(), "Turn_on");
    // The console object was still shown at 2.0, so it is hidden between the two checks, together
    // with the switch to "Turn_off".
    EXPECT_FALSE(backend->activeSelf());
    EXPECT_EQ(langText->localPosition(), (Vec3{200, -6, 0}));
    EXPECT_FALSE(flow->activeSelf());
}

TEST_F(Boot, AStoppedClockHoldsTheInstallationAfterItsFirstStep) {
    progress& p = build();
    engine.frame(kFrame);
    p.StartLoading();
    setTimeScale(engine, 0);  // the error box comes up with the last language press
    // 600 frames would be ten seconds of running clock, longer than the whole installation, yet
    // the line due at 0.5 s must not appear.
    frames(600);
    EXPECT_EQ(console->text, "\n Download started.");
    EXPECT_EQ(prefs().get(keys::moduleKey(0)), 1);
    EXPECT_EQ(prefs().getString("graphics"), "");

    setTimeScale(engine, 1);
    // No game time passed during the stop, so the waits still count from StartLoading: 6.4 s is
    // just short of the last step at 6.5, and 0.2 s more passes it.
    runFor(6.4);
    EXPECT_EQ(prefs().get(keys::kLoaded), 0);
    runFor(0.2);
    EXPECT_EQ(prefs().get(keys::kLoaded), 1);
}

TEST_F(Boot, AnInstalledBootScreenHidesTheInstallerOnItsFirstFrame) {
    // Must be stored before the first frame, which is when the screen is expected to act on it.
    prefs().set(keys::kLoaded, 1);
    build();
    engine.frame(kFrame);
    EXPECT_FALSE(mainA->activeSelf());
    EXPECT_FALSE(mainB->activeSelf());
    EXPECT_TRUE(white->activeSelf());
    EXPECT_EQ(state(loading), "Fade_in");

    // Held every frame: whatever shows an installer object again, the next frame hides it.
    mainB->setActive(true);
    frames(1);
    EXPECT_FALSE(mainB->activeSelf());
    // The state time is still zero after a second frame: the loading animation is held at its
    // beginning as well.
    EXPECT_EQ(loading->get<Animator>()->stateTime(), 0.0f);
}

TEST_F(Boot, ANotInstalledBootScreenShowsTheInstallerAndWaits) {
    build();
    // Two seconds of frames without a call: the installer stays as built, and the empty console
    // shows that no step began by itself.
    frames(120);
    EXPECT_TRUE(mainA->activeSelf());
    EXPECT_TRUE(mainB->activeSelf());
    EXPECT_FALSE(white->activeSelf());
    EXPECT_EQ(console->text, "");
}

TEST_F(Boot, ConnectingWaitsForTheInstallationAndRunsOnce) {
    progress& p = build();
    prefs().set(keys::kSavedLevel, "MainMenu");
    int loads = 0;
    // Counts scene changes, so that a double load is caught even when both go to the same scene.
    engine.onSceneChange([&] { ++loads; });
    engine.frame(kFrame);

    p.LoadingInSystem();  // before installation: harmless
    EXPECT_EQ(p.loadState, 0);
    // Longer than the two-second wait of a real connection, so a routine started by the early call
    // would have shown itself by now.
    runFor(3);
    EXPECT_EQ(scene(), "");
    EXPECT_EQ(console->text, "");

    prefs().set(keys::kLoaded, 1);
    const double asked = engine.time().time;
    p.LoadingInSystem();
    EXPECT_EQ(p.loadState, 1);
    EXPECT_EQ(console->text, "\n Connecting...");
    runFor(1);
    p.LoadingInSystem();  // a second call neither restarts the wait nor loads twice
    // The scene change destroys the overlay while the loop still watches it. A Ref then tests
    // false, where a plain pointer would dangle.
    Ref<Animator> whiteAnim(white->get<Animator>());
    double turnedOn = -1;
    // Ends when a scene has loaded, or after four seconds so that a load that never comes fails
    // the checks instead of hanging.
    while (scene().empty() && engine.time().time - asked < 4) {
        engine.frame(kFrame);
        if (turnedOn < 0 && whiteAnim && whiteAnim->currentState() == "Turn_on") turnedOn = engine.time().time - asked;
    }
    const double loaded = engine.time().time - asked;
    // The second call came one second in. Had it restarted the wait, the overlay would have turned
    // on at about 3 s.
    EXPECT_NEAR(turnedOn, 2, kFrame + 1e-6);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_GT(loaded, turnedOn) << "an asynchronous load: a later frame";
    EXPECT_LT(loaded, turnedOn + 3 * kFrame);
    // Three more seconds leave room for a second load, which a routine from the repeated call
    // would have triggered.
    frames(180);
    EXPECT_EQ(loads, 1);
}

// An unknown or empty scene under "SavedLVL" must not leave the start on this screen for
// good: it goes to the map once the player has it, else to the first arc, and says why.
TEST_F(Boot, ConnectingToAnUnknownSceneFallsBackToTheMapOrTheFirstArc) {
    struct Case {
        const char* saved;
        bool mapBought;
        const char* expected;
    };
    const Case cases[] = {
        {"Nowhere", false, "arc_TEMP0"},
        {"Nowhere", true, "MainMenu"},
        {"", false, "arc_TEMP0"},
        {"", true, "MainMenu"},
        {"A1", true, "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.saved) + (c.mapBought ? " with the map" : ""));
        // Store and log outlast a scene, so both are emptied, or an earlier case's flag or message
        // would decide this one.
        prefs().deleteAll();
        Log::clear();
        // Moves to a scene that no case expects and drops the previous boot screen, so the final
        // check can only pass through a new load.
        engine.loadScene("A11_end");
        frames(1);
        prefs().set(keys::kLoaded, 1);
        prefs().set(keys::kSavedLevel, c.saved);
        // "MainMenu" is both a scene name and the store key that marks the map as bought.
        if (c.mapBought) prefs().setInt("MainMenu", 1);
        progress& p = build();
        engine.frame(kFrame);
        p.LoadingInSystem();
        runFor(3);
        EXPECT_EQ(scene(), c.expected);
        bool logged = false;
        for (const auto& line : Log::lines()) logged |= line.find("SavedLVL") != std::string::npos;
        // A message is due exactly when the player ends up elsewhere than saved: "Nowhere" and the
        // empty name are logged, "A1" is not.
        EXPECT_EQ(logged, std::string(c.expected) != c.saved);
    }
}

TEST_F(Boot, LeavingTheScreenMidwayLeavesTheGameNotInstalled) {
    progress& p = build();
    engine.frame(kFrame);
    p.StartLoading();
    // Three seconds fall between the settings written at 2.2 and the volumes at 3.5, so the
    // installation is cut with some keys stored and others not.
    runFor(3);
    engine.loadScene("Launch");
    frames(1);
    // Eight seconds after the start, well past 6.5: a routine that outlived its screen would have
    // stored "Loaded" by now.
    runFor(5);
    EXPECT_EQ(prefs().get(keys::kLoaded), 0);
    EXPECT_EQ(prefs().getInt("FpsLock"), 999) << "what was written so far stays";
    EXPECT_EQ(prefs().getFloat("MusicVolume"), 0.0f);
}

}  // namespace
}  // namespace af
