// Play as a new player feels it, through the real binary: a run that waits for its own
// press, the one button from one run to the next, the first start finished with it alone.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/child_process.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class PlayFeel : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("arcflip-feel-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    void play(const std::string& script, int seed, const std::string& save = "save.db") {
        const fs::path file = dir / "feel.play";
        std::ofstream(file) << script;
        const auto r = test::runToEnd({ARCFLIP_BIN, "--headless", "--store", path(save), "--seed",
                                       std::to_string(seed), "--script", file.string()},
                                      "", 240);
        ASSERT_TRUE(r.finished) << r.err;
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    json store(const std::string& name) {
        std::ifstream in(dir / name);
        return json::parse(in);
    }
    std::vector<json> scene(const std::string& name) {
        std::ifstream in(dir / name);
        std::vector<json> out;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(json::parse(line));
        return out;
    }
    static const json* object(const std::vector<json>& objects, const std::string& name) {
        for (const auto& o : objects)
            if (o["name"] == name) return &o;
        return nullptr;
    }
    static int hostiles(const std::vector<json>& objects) {
        int n = 0;
        for (const auto& o : objects)
            if (o["tag"] == "boom" && o["activeInHierarchy"] == true) ++n;
        return n;
    }

    fs::path dir;
};

// The spawner's flag outlives scenes; a run left mid-way must not hand it to the next one.
TEST_F(PlayFeel, ARunEnteredFromTheMapAfterLeavingMidRunSpawnsNothingUntilItsPress) {
    for (const int seed : {1, 4, 9}) {
        SCOPED_TRACE(seed);
        play("set string lang ENG\nset int Loaded 1\nset int arc_TEMP0available 1\nload arc_TEMP0\nframes 3\n"
             "key tap space\nwait 3\n"
             "dump scene " + path("running.scene") + "\ndump store " + path("running.json") + "\n"
             "key tap l\nframes 3\n"
             "click Arc_arc_TEMP0\nframes 20\nclick PlayButton\nwait 20\n"
             "dump scene " + path("waiting.scene") + "\ndump store " + path("waiting.json") + "\n"
             "key tap space\nwait 5\ndump scene " + path("pressed.scene") + "\nquit\n",
             seed, "save" + std::to_string(seed) + ".db");
        EXPECT_GE(hostiles(scene("running.scene")), 1) << "the first run was spawning when it was left";
        const auto waiting = scene("waiting.scene");
        ASSERT_NE(object(waiting, "TapArea"), nullptr) << "back in a run";
        EXPECT_EQ((*object(waiting, "TapArea"))["scene"], "arc_TEMP0");
        EXPECT_EQ(hostiles(waiting), 0) << "20 s without a press brought nothing in";
        EXPECT_NE(object(waiting, "Avatar"), nullptr) << "nothing could end the run";
        EXPECT_EQ(store("waiting.json")["tryCount"], store("running.json")["tryCount"]) << "no try was counted";
        EXPECT_GE(hostiles(scene("pressed.scene")), 1) << "the press starts the spawner";
    }
}

}  // namespace
}  // namespace af
