// Play as a new player feels it, through the real binary: a run that waits for its own
// press, the one button from one run to the next, the first start finished with it alone.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/game_play.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class PlayFeel : public test::GamePlay {
protected:
    // The save file can be chosen so that a test which starts the game several times gives each
    // start a fresh store.
    void play(const std::string& script, int seed, const std::string& save = "save.db") {
        const auto r = run(script, seed, save);
        ASSERT_TRUE(r.finished) << r.err;
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    json store(const std::string& name) { return readJson(name); }
    std::vector<json> scene(const std::string& name) { return readLines(name); }
    // Counts the objects tagged "boom" that are active in the hierarchy; an inactive one is in the
    // dump too but is not in play.
    static int hostiles(const std::vector<json>& objects) {
        int n = 0;
        for (const auto& o : objects)
            if (o["tag"] == "boom" && o["activeInHierarchy"] == true) ++n;
        return n;
    }
};

// The spawner's flag outlives scenes; a run left mid-way must not hand it to the next one.
TEST_F(PlayFeel, ARunEnteredFromTheMapAfterLeavingMidRunSpawnsNothingUntilItsPress) {
    // Several seeds, so the result doesn't hang on one lucky sequence. The dump names are the same
    // for each seed, which is why they are read before the next pass overwrites them.
    for (const int seed : {1, 4, 9}) {
        SCOPED_TRACE(seed);
        // The arc is marked as available beforehand so that the panel offers Play. The L key
        // leaves for the map in the middle of the run, and the 20 seconds after Play pass without
        // a press.
        play("set string lang ENG\nset int Loaded 1\nset int arc_TEMP0available 1\nload arc_TEMP0\nframes 3\n"
             "key tap space\nwait 3\n"
             "dump scene " + path("running.scene") + "\ndump store " + path("running.json") + "\n"
             "key tap l\nframes 3\n"
             "click Arc_arc_TEMP0\nframes 20\nclick PlayButton\nwait 20\n"
             "dump scene " + path("waiting.scene") + "\ndump store " + path("waiting.json") + "\n"
             "key tap space\nwait 5\ndump scene " + path("pressed.scene") + "\nquit\n",
             seed, "save" + std::to_string(seed) + ".db");
        // Without this the test would prove little: the spawner has to be running when the run is
        // left for its state to have anything to carry over.
        EXPECT_GE(hostiles(scene("running.scene")), 1) << "the first run was spawning when it was left";
        const auto waiting = scene("waiting.scene");
        ASSERT_NE(object(waiting, "TapArea"), nullptr) << "back in a run";
        EXPECT_EQ((*object(waiting, "TapArea"))["scene"], "arc_TEMP0");
        EXPECT_EQ(hostiles(waiting), 0) << "20 s without a press brought nothing in";
        EXPECT_NE(object(waiting, "Avatar"), nullptr) << "nothing could end the run";
        // The whole store entries are compared, from before leaving and after waiting, so entering
        // the arc again must not change the count.
        EXPECT_EQ(store("waiting.json")["tryCount"], store("running.json")["tryCount"]) << "no try was counted";
        EXPECT_GE(hostiles(scene("pressed.scene")), 1) << "the press starts the spawner";
    }
}

// From the end panel the one button restarts (after the loss's beat), and the next press
// starts the run: no pointer between runs.
TEST_F(PlayFeel, SpaceAlonePlaysFromTheEndPanelThroughThreeRuns) {
    // The count starts from a known 1, so that the checks below can name exact values.
    std::string script = "set string lang ENG\nset int Loaded 1\nset int tryCount 1\nload arc_TEMP0\nframes 3\n";
    for (int run = 1; run <= 3; ++run) {
        const std::string n = std::to_string(run);
        // Each pass presses twice: once to start the run, which is left alone for 90 seconds to be
        // lost, and once on the end panel. The restarted run is not yet started, so the first
        // press of the next pass does that.
        script += "key tap space\nwait 90\n"
                  "dump store " + path("lost" + n + ".json") + "\ndump scene " + path("lost" + n + ".scene") + "\n"
                  "key tap space\nframes 3\ndump scene " + path("again" + n + ".scene") + "\n";
    }
    script += "quit\n";
    play(script, 2);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const std::string n = std::to_string(run);
        // From 1 the count goes to 2, 3 and 4. A press that failed to start its run would leave it
        // one short.
        EXPECT_EQ(store("lost" + n + ".json")["tryCount"]["value"], 1 + run) << "the run was played and lost";
        const auto lost = scene("lost" + n + ".scene");
        ASSERT_NE(object(lost, "GameOver"), nullptr);
        EXPECT_EQ((*object(lost, "GameOver"))["activeInHierarchy"], true);
        const auto again = scene("again" + n + ".scene");
        ASSERT_NE(object(again, "GameOver"), nullptr);
        EXPECT_EQ((*object(again, "GameOver"))["activeInHierarchy"], false) << "restarted by the one button";
        EXPECT_NE(object(again, "Avatar"), nullptr);
        // One active object tagged "clk" is enough; once found, the flag stays true through the
        // rest of the list.
        bool hint = false;
        for (const auto& o : again) hint = hint || (o["tag"] == "clk" && o["activeInHierarchy"] == true);
        EXPECT_TRUE(hint) << "a fresh run waits for its press";
    }
}

// The whole first start, launch screen, installer, error box, story and the tutorial's three
// tries, with Space and nothing else.
TEST_F(PlayFeel, TheInstallerAndTheTutorialAreFinishedWithTheOneButton) {
    // The waits are part of the test: a press sent too early would meet a different screen, and
    // the later presses would then be off by one.
    std::string script = "frames 2\nkey tap space\nwait 5.2\ndump scene " + path("boot.scene") + "\n";
    for (int i = 0; i < 3; ++i) script += "key tap space\nframes 2\n";
    script += "dump scene " + path("error.scene") + "\nkey tap space\nwait 6.6\n"
              "dump scene " + path("story.scene") + "\ndump store " + path("installed.json") + "\n";
    for (int i = 0; i < 6; ++i) script += "key tap space\nframes 2\n";
    script += "frames 3\ndump scene " + path("tutorial.scene") + "\n";
    // Each try takes a press to start, 90 seconds to be lost and a press to leave its end panel.
    for (int run = 1; run <= 3; ++run) script += "key tap space\nwait 90\nkey tap space\nframes 3\n";
    script += "wait 3\ndump scene " + path("arc.scene") + "\nquit\n";
    play(script, 3);
    // Finds the current scene from objects that belong to a screen, not from the first object in
    // the dump, since one that survives scene changes may name an older scene. If none is there
    // the empty string fails the comparison. Both returns are std::string, as the lambda's deduced
    // type requires.
    auto sceneOf = [&](const std::string& name) {
        for (const auto& o : scene(name))
            if (o["name"] == "TapArea" || o["name"] == "Window" || o["name"] == "Title") return o["scene"].get<std::string>();
        return std::string();
    };
    EXPECT_EQ(sceneOf("boot.scene"), "ZIKU_ARKADE");
    const auto error = scene("error.scene");
    ASSERT_NE(object(error, "ErrorBox"), nullptr);
    EXPECT_EQ((*object(error, "ErrorBox"))["activeInHierarchy"], true) << "three presses of the language's button";
    // The script never sets Loaded, so the value comes from the installer having finished.
    EXPECT_EQ(store("installed.json")["Loaded"]["value"], 1) << "the error box was ignored";
    const auto story = scene("story.scene");
    EXPECT_EQ((*object(story, "Story"))["activeInHierarchy"], true);
    // Checked before the six presses, so that the first of them is known to begin at the story's
    // first line.
    EXPECT_EQ((*object(story, "Line2"))["activeInHierarchy"], false) << "the story had only begun";
    EXPECT_EQ(sceneOf("tutorial.scene"), "Tutorial") << "six presses: five lines and on";
    EXPECT_EQ(sceneOf("arc.scene"), "arc_TEMP0") << "the tutorial's three tries handed over to the first arc";
}

}  // namespace
}  // namespace af
