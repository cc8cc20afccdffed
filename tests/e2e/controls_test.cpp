// The settings screen through the real binary: a control moved to another key and pad
// button plays a run with them, kept in the save across starts; reduce flashing and the
// screens' size are kept there too.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/game_play.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ControlsPlay : public test::GamePlay {
protected:
    test::RunResult play(const std::string& script) { return run(script, 4, "save.db", 120); }
    json store() { return readJson("store.json"); }
    std::map<std::string, json> scene(const std::string& name) { return byName(name); }
};

TEST_F(ControlsPlay, ARemappedKeyAndPadButtonPlayARun) {
    // On the map's settings screen: the one button to F and to the pad's B.
    test::RunResult r = play("set int Loaded 1\nset int firstStart 1\nload MainMenu\nwait 0.5\n"
                             "set string lang ENG\nclick SettingsButton\nframes 2\ncheck layout\nclick BindKeyButton\nframes 2\n"
                             "check layout\nkeyboard tap f\n"
                             "frames 2\nclick BindPadButton\nframes 2\npad tap b\nframes 2\n"
                             "dump scene " + path("settings.jsonl") + "\nclick SettingsClose\nframes 2\n"
                             "dump store " + path("store.json") + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(store()["keyButton"]["value"], "f");
    EXPECT_EQ(store()["padButton"]["value"], "b");
    auto shown = scene("settings.jsonl");
    EXPECT_EQ(shown["BindKeyButton"]["activeInHierarchy"], true);

    // A later start: Space and the pad's A no longer start the run; F does, B flips.
    r = play("load arc_TEMP0\nframes 3\nkeyboard tap space\npad tap a\nwait 0.5\n"
             "dump scene " + path("before.jsonl") + "\n"
             "keyboard tap f\nwait 0.5\ndump scene " + path("started.jsonl") + "\n"
             "pad tap b\nwait 0.3\ndump scene " + path("flipped.jsonl") + "\n"
             "wait 60\ndump store " + path("store.json") + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto before = scene("before.jsonl");
    EXPECT_EQ(before["Hint"]["activeInHierarchy"], true) << "Space and A must not start the run any more";
    EXPECT_FLOAT_EQ(before["Avatar"]["position"][1].get<float>(), 0);
    auto started = scene("started.jsonl");
    EXPECT_EQ(started["Hint"]["activeInHierarchy"], false);
    const float up = started["Avatar"]["position"][1].get<float>();
    EXPECT_GT(up, 1.0f) << "half a second upward";
    auto flipped = scene("flipped.jsonl");
    EXPECT_LT(flipped["Avatar"]["position"][1].get<float>(), up) << "B turned it down";
    // Left alone, the run ends and pays as any other.
    EXPECT_EQ(store()["tryCount"]["value"], 1);
}

TEST_F(ControlsPlay, FlashingSizeAndGhostAreSettingsKeptInTheSave) {
    test::RunResult r = play("set int Loaded 1\nset int firstStart 1\nload MainMenu\nwait 0.5\n"
                             "click SettingsButton\nframes 2\ncheck layout\nclick ReduceFlashingButton\nclick UiScaleButton\n"
                             "click UiScaleButton\nclick GhostButton\nframes 2\ncheck layout\ndump scene " +
                             path("on.jsonl") + "\n"
                             "dump store " + path("store.json") + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(store()["reduceFlashing"]["value"], 1);
    EXPECT_FLOAT_EQ(store()["uiScale"]["value"].get<float>(), 1.3f);
    std::ifstream in(dir / "on.jsonl");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("REDUCE FLASHING: ON"), std::string::npos);
    EXPECT_NE(all.find("UI SIZE: 130%"), std::string::npos);
    EXPECT_EQ(store()["GhostOff"]["value"], 1);
    EXPECT_NE(all.find("GHOST OF YOUR BEST: OFF"), std::string::npos);

    // The next start goes on from the stored size.
    r = play("load MainMenu\nwait 0.5\nclick SettingsButton\nframes 2\nclick UiScaleButton\nframes 2\n"
             "dump store " + path("store.json") + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FLOAT_EQ(store()["uiScale"]["value"].get<float>(), 1.0f) << "130% is the last size; then 100% again";
}

// With a window (on a virtual display): where the player left it, at that size, in or out
// of full screen, the next start opens it again; a place no display shows is not taken.
TEST_F(ControlsPlay, TheWindowOpensWhereItWasLeft) {
    if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    auto windowed = [&](const std::string& script) {
        const fs::path file = dir / "window.txt";
        std::ofstream(file) << script;
        return test::runToEnd({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1600x900x24", ARCFLIP_BIN, "--store",
                               path("save.db"), "--scene", "MainMenu", "--ads", "off", "--script", file.string()},
                              "", 60);
    };
    auto window = [&] {
        EXPECT_EQ(play("dump store " + path("store.json") + "\n").exitCode, 0);
        const json s = store();
        return std::vector<int>{s["windowX"]["value"], s["windowY"]["value"], s["windowW"]["value"],
                                s["windowH"]["value"], s["windowFull"]["value"]};
    };
    test::RunResult r = windowed("wait 0.2\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<int> first = window();
    EXPECT_GT(first[2], 0);
    EXPECT_EQ(first[4], 0);

    ASSERT_EQ(play("set int windowX 60\nset int windowY 40\nset int windowW 800\nset int windowH 450\n").exitCode, 0);
    ASSERT_EQ(windowed("wait 0.2\nquit\n").exitCode, 0);
    EXPECT_EQ(window(), (std::vector<int>{60, 40, 800, 450, 0}));

    // Full screen comes back full screen, with the window's own place kept for the way out.
    ASSERT_EQ(play("set int windowFull 1\n").exitCode, 0);
    ASSERT_EQ(windowed("wait 0.2\nquit\n").exitCode, 0);
    EXPECT_EQ(window(), (std::vector<int>{60, 40, 800, 450, 1}));

    // A display that is gone: the window opens where it would on a first start.
    ASSERT_EQ(play("set int windowFull 0\nset int windowX 5000\nset int windowY 3000\n").exitCode, 0);
    ASSERT_EQ(windowed("wait 0.2\nquit\n").exitCode, 0);
    const std::vector<int> back = window();
    EXPECT_LT(back[0], 1600);
    EXPECT_LT(back[1], 900);
    EXPECT_EQ(back[2], 800);
}

}  // namespace
}  // namespace af
