// The attract mode and the ghost through the real binary: a best run is played after 20 s
// on the map with its DEMO label and ends at a press, leaving the save as it was; a later
// run of the arc has the ghost flying the best run's path, unless the setting hides it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/game_play.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// SetUp's run and the later calls of play share one save.db in dir, so a test starts with a best
// run already recorded and its own plays build on what the earlier ones left.
class AttractGhost : public test::GamePlay {
protected:
    void SetUp() override {
        GamePlay::SetUp();
        // One run that reports a score: the arc's best.
        best = play("set string lang ENG\nload S1\ngod on\nwait 1\nclick TapArea\nwait 2\nkey tap space\nwait 1.3\n"
                    "key tap space\nwait 6\ngod off\nwait 60\nload MainMenu\nwait 1\nquit\n");
    }
    // Writes s.play anew on each call. The stream is a temporary, closed at the end of its
    // statement, so the script is complete on disk before the binary starts.
    test::RunResult play(const std::string& script, std::vector<std::string> extra = {}) {
        std::ofstream(dir / "s.play") << script;
        std::vector<std::string> argv{ARCFLIP_BIN, "--headless", "--store", path("save.db"), "--seed", "5",
                                      "--ads", "off", "--script", path("s.play")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return test::runToEnd(argv, "", 120);
    }
    std::map<std::string, json> scene(const std::string& name) const { return byName(name); }
    // The whole file as one string; a file that cannot be opened gives an empty one.
    std::string text(const std::string& name) const {
        std::ifstream in(dir / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Kept from SetUp so that the tests which need the recording can assert its exit code first.
    test::RunResult best;
};

TEST_F(AttractGhost, TheMapLeftAloneShowsTheBestRunUntilAPress) {
    ASSERT_EQ(best.exitCode, 0) << best.err;
    ASSERT_TRUE(fs::exists(dir / "recordings" / "best" / "S1.afr"));
    // The scene is dumped 19 s and 22 s after the map is loaded, either side of the 20 s wait, and
    // again half a second after the press.
    const auto r = play("load MainMenu\nwait 1\ndump store " + path("before.json") + "\nwait 18\ndump scene " +
                            path("idle.scene") + "\nwait 3\ndump scene " + path("demo.scene") + "\nkey tap space\nwait 0.5\n"
                            "dump scene " + path("back.scene") + "\ndump store " + path("after.json") + "\nquit\n",
                        {"--attract"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Not const, because operator[] on a std::map needs that; it would add a missing entry, so the
    // label is asserted present before its text is read.
    auto idle = scene("idle.scene"), demo = scene("demo.scene"), back = scene("back.scene");
    EXPECT_FALSE(idle.count("DemoLabel")) << "not before 20 s";
    ASSERT_TRUE(demo.count("DemoLabel"));
    EXPECT_EQ(demo["DemoLabel"]["text"], "DEMO");
    EXPECT_TRUE(demo.count("Avatar")) << "the best run's arc plays";
    EXPECT_FALSE(back.count("DemoLabel"));
    EXPECT_FALSE(back.count("Avatar")) << "back on the map";
    int onMap = 0;
    for (const auto& [name, o] : back) onMap += o["scene"] == "MainMenu";
    EXPECT_GT(onMap, 10);
    // Compared as whole text, so a change to any key shows, not just to the score.
    EXPECT_EQ(text("before.json"), text("after.json")) << "the demo leaves the save alone";
}

// A save with no run of its own yet still has something to show: the demo the build made.
TEST_F(AttractGhost, AFreshSaveShowsTheGamesOwnDemo) {
    // A folder of its own, because recordings lie beside the store: next to dir's save.db the run
    // from SetUp would be found.
    const fs::path fresh = dir / "fresh";
    fs::create_directories(fresh);
    std::ofstream(fresh / "s.play") << "set int Loaded 1\nset int firstStart 1\nload MainMenu\nwait 21\ndump scene "
                                    << (fresh / "demo.scene").string() << "\ndump log " << (fresh / "log.txt").string()
                                    << "\nquit\n";
    // Called directly, since play would use the store in dir.
    const auto r = test::runToEnd({ARCFLIP_BIN, "--headless", "--store", (fresh / "save.db").string(), "--seed", "5",
                                   "--ads", "off", "--attract", "--script", (fresh / "s.play").string()},
                                  "", 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(fresh / "recordings" / "best")) << "no run of the player's was made";
    EXPECT_NE(text("fresh/log.txt").find("attract: playing the game's own demo of arc_TEMP0"), std::string::npos)
        << text("fresh/log.txt");
    auto demo = scene("fresh/demo.scene");
    ASSERT_TRUE(demo.count("DemoLabel"));
    EXPECT_TRUE(demo.count("Avatar"));
}

TEST_F(AttractGhost, ALaterRunHasTheGhostOfTheBestUnlessSwitchedOff) {
    ASSERT_EQ(best.exitCode, 0) << best.err;
    ASSERT_TRUE(fs::exists(dir / "recordings" / "best" / "S1.trail"));
    // The first dump is taken before the tap and the second 2.5 s after it, so a ghost that flies
    // has moved between them.
    const std::string run = "load MainMenu\nload S1\nwait 1\ndump scene " + path("g1.scene") +
                            "\nclick TapArea\nwait 2.5\ndump scene " + path("g2.scene") + "\nquit\n";
    ASSERT_EQ(play(run).exitCode, 0);
    auto g1 = scene("g1.scene"), g2 = scene("g2.scene");
    ASSERT_TRUE(g1.count("Ghost"));
    ASSERT_TRUE(g2.count("Ghost"));
    EXPECT_TRUE(g2.count("GhostHull")) << "a copy of the avatar's look";
    EXPECT_NE(g1["Ghost"]["position"], g2["Ghost"]["position"]) << "it flies";
    // The same script writes g2.scene again; asserting the exit code keeps the check below from
    // reading the dump of the earlier run.
    ASSERT_EQ(play("set int GhostOff 1\n" + run).exitCode, 0);
    EXPECT_FALSE(scene("g2.scene").count("Ghost"));
}

}  // namespace
}  // namespace af
