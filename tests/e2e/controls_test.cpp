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

#include "tests/app/child_process.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ControlsPlay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("arcflip-controls-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    fs::path dir;
    std::string path(const std::string& name) const { return (dir / name).string(); }
    test::RunResult play(const std::string& script) {
        const fs::path file = dir / "play.txt";
        std::ofstream(file) << script;
        return test::runToEnd({ARCFLIP_BIN, "--headless", "--store", path("save.db"), "--seed", "4", "--script",
                               file.string()},
                              "", 120);
    }
    json store() {
        std::ifstream in(dir / "store.json");
        return json::parse(in);
    }
    std::map<std::string, json> scene(const std::string& name) {
        std::ifstream in(dir / name);
        std::map<std::string, json> out;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) {
                json o = json::parse(line);
                out[o["name"]] = o;
            }
        return out;
    }
};

TEST_F(ControlsPlay, ARemappedKeyAndPadButtonPlayARun) {
    // On the map's settings screen: the one button to F and to the pad's B.
    test::RunResult r = play("set int Loaded 1\nset int firstStart 1\nload MainMenu\nwait 0.5\n"
                             "click SettingsButton\nframes 2\nclick BindKeyButton\nframes 2\nkeyboard tap f\n"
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

TEST_F(ControlsPlay, FlashingAndSizeAreSettingsKeptInTheSave) {
    test::RunResult r = play("set int Loaded 1\nset int firstStart 1\nload MainMenu\nwait 0.5\n"
                             "click SettingsButton\nframes 2\nclick ReduceFlashingButton\nclick UiScaleButton\n"
                             "click UiScaleButton\nframes 2\ndump scene " + path("on.jsonl") + "\n"
                             "dump store " + path("store.json") + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(store()["reduceFlashing"]["value"], 1);
    EXPECT_FLOAT_EQ(store()["uiScale"]["value"].get<float>(), 1.3f);
    std::ifstream in(dir / "on.jsonl");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("REDUCE FLASHING: ON"), std::string::npos);
    EXPECT_NE(all.find("UI SIZE: 130%"), std::string::npos);

    // The next start goes on from the stored size.
    r = play("load MainMenu\nwait 0.5\nclick SettingsButton\nframes 2\nclick UiScaleButton\nframes 2\n"
             "dump store " + path("store.json") + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FLOAT_EQ(store()["uiScale"]["value"].get<float>(), 1.0f) << "130% is the last size; then 100% again";
}

}  // namespace
}  // namespace af
