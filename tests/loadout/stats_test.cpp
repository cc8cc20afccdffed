// The try counter, the best score by language and the two restarts.
#include <gtest/gtest.h>

#include <cstdint>

#include "loadout/stats.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

// Covers the labels and counters that read the store, and the two restart buttons. The label tests
// store their keys, make the component and run a frame before reading the text; the try counter
// keeps its first reading, while the best score follows the store from frame to frame. The restart
// tests register two small scenes and count how often each is loaded.
class StatsTest : public testing::RunFixture {};

struct TryRow {
    int tries;
    std::string text;
    bool button;
};
class TryCounter : public StatsTest, public ::testing::WithParamInterface<TryRow> {};

// Below 100 the label shows the count and Button1 is hidden. From 100 on the text is emptied and
// the button stays visible.
TEST_P(TryCounter, CountsToAHundredThenShowsButton1) {
    store().set(keys::kTryCountPrivate, GetParam().tries);
    // Made before the counter and active by default, so finding it inactive proves that the
    // component switched it off.
    SceneObject& b1 = object("Button1");
    SceneObject& o = object("TryCounter");
    Text* t = nullptr;
    engine.build([&] { t = &o.add<Text>(); });
    t->text = "scene text";
    make<crashes>(o);
    frames(1);
    EXPECT_EQ(t->text, GetParam().text);
    EXPECT_EQ(b1.activeSelf(), GetParam().button);
    // A later change of the key must not reach the label, whichever form it took.
    store().set(keys::kTryCountPrivate, 5);
    frames(1);
    EXPECT_EQ(t->text, GetParam().text) << "read once per scene";
}
INSTANTIATE_TEST_SUITE_P(Tries, TryCounter,
                         ::testing::Values(TryRow{0, "0/100", false}, TryRow{99, "99/100", false},
                                           TryRow{100, "", true}, TryRow{250, "", true}));

// No object named Button1 exists here, and the label must still be filled in.
TEST_F(StatsTest, CounterWithoutButton1StillCounts) {
    store().set(keys::kTryCountPrivate, 7);
    SceneObject& o = object("TryCounter");
    Text* t = nullptr;
    engine.build([&] { t = &o.add<Text>(); });
    make<crashes>(o);
    frames(1);
    EXPECT_EQ(t->text, "7/100");
}

TEST_F(StatsTest, TallyStopsAtTheLargestInt) {
    // One below the limit may still rise by one; at the limit the value has to stay, because
    // adding to the largest int is undefined in C++.
    for (const int stored : {INT32_MAX - 1, INT32_MAX}) {
        store().set(keys::kTryCountPrivate, stored);
        make<TryTally>(object("tally"));
        frames(1);
        EXPECT_EQ(store().get(keys::kTryCountPrivate), INT32_MAX) << stored;
    }
}

struct LangRow {
    std::string lang;
    // At zero or below there is no record to show, and the scene's own text stays.
    float best;
    std::string text;
};
class BestScoreLabel : public StatsTest, public ::testing::WithParamInterface<LangRow> {};

// The score is stored under the arc's name followed by _bestscore, so S1 reads S1_bestscore. Only
// the exact text ENG selects the English label; an empty value, Standard and lower-case eng all
// give the Russian one.
TEST_P(BestScoreLabel, LabelFollowsTheLanguage) {
    store().set(keys::kCurrentArc, "S1");
    store().setFloat("S1_bestscore", GetParam().best);
    store().set(keys::kLang, GetParam().lang);
    SceneObject& o = object("BestScoreLabel");
    Text* t = nullptr;
    engine.build([&] { t = &o.add<Text>(); });
    t->text = "scene text";
    make<Stats>(o, [&](Stats& s) {
        s.Crashes = t;
        s.ENG = "BEST: ";
        s.RUS = "РЕКОРД: ";
    });
    frames(1);
    EXPECT_EQ(t->text, GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Langs, BestScoreLabel,
                         ::testing::Values(LangRow{"ENG", 250, "BEST: 250"}, LangRow{"Standard", 250, "РЕКОРД: 250"},
                                           LangRow{"", 12.5f, "РЕКОРД: 12.5"}, LangRow{"eng", 1, "РЕКОРД: 1"},
                                           LangRow{"ENG", 0, "scene text"}, LangRow{"ENG", -4, "scene text"}));

// The label is built anew after the switch, with the same score of 30 behind the other prefix.
TEST_F(StatsTest, LanguageSwitchShowsAtOnce) {
    store().set(keys::kCurrentArc, "A");
    store().setFloat("A_bestscore", 30);
    store().set(keys::kLang, "ENG");
    SceneObject& o = object("BestScoreLabel");
    Text* t = nullptr;
    engine.build([&] { t = &o.add<Text>(); });
    make<Stats>(o, [&](Stats& s) {
        s.Crashes = t;
        s.ENG = "BEST ";
        s.RUS = "РЕКОРД ";
    });
    frames(1);
    EXPECT_EQ(t->text, "BEST 30");
    store().set(keys::kLang, "Standard");
    frames(1);
    EXPECT_EQ(t->text, "РЕКОРД 30");
}

class RestartTest : public StatsTest {
protected:
    // The scenes are registered after the base set-up and the arc is loaded at once, so each test
    // begins with arcLoads at 1 and the buttons present.
    void SetUp() override {
        StatsTest::SetUp();
        engine.registerScene("arc", 5, [this](Engine& e) {
            ++arcLoads;
            SceneObject& o = e.create("Buttons");
            o.add<restart_game>();
            // The scene takes the room from the fixture at load time; 0 stands for no room and
            // makes Reload() load the arc again.
            o.add<fastRestard>().room = room;
        });
        engine.registerScene("map", 3, [this](Engine&) { ++mapLoads; });
        engine.loadScene("arc");
    }
    // Kept in the fixture, outside the scenes, so the counts survive a reload.
    int room = 0;
    int arcLoads = 0, mapLoads = 0;
};

// The load count goes from 1 to 2, and the tries must be carried over unchanged.
TEST_F(RestartTest, RestartReloadsTheArc) {
    store().set(keys::kTryCountPrivate, 9);
    engine.findOfType<restart_game>()->RestartArc();
    frames(1);
    EXPECT_EQ(arcLoads, 2);
    EXPECT_EQ(store().get(keys::kTryCountPrivate), 9);
}

TEST_F(RestartTest, QuickRestartWithoutARoomReloadsAndKeepsTheCounter) {
    store().set(keys::kTryCountPrivate, 9);
    engine.findOfType<fastRestard>()->Reload();
    frames(1);
    EXPECT_EQ(arcLoads, 2);
    EXPECT_EQ(store().get(keys::kTryCountPrivate), 9);
}

// Going to a room is the one restart that clears the tries: 9 becomes 0.
TEST_F(RestartTest, QuickRestartToARoomResetsTheCounter) {
    store().set(keys::kTryCountPrivate, 9);
    fastRestard* f = engine.findOfType<fastRestard>();
    // 3 is the number under which the map scene was registered. After the next frame the arc is
    // gone, and f with it.
    f->room = 3;
    f->Reload();
    frames(1);
    EXPECT_EQ(mapLoads, 1);
    EXPECT_EQ(engine.activeScene(), "map");
    EXPECT_EQ(store().get(keys::kTryCountPrivate), 0);
}

}  // namespace
}  // namespace af
