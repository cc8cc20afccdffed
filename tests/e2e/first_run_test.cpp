// A first run of "arc_TEMP0" played by a script through the real binary, headless.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/game_play.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plays one scripted run in a single process and judges it afterwards from the dumps it left. One
// pair of dumps is taken soon after the spawner's second tick, the other ninety seconds later,
// when the run must have been lost. The assertions read these files only once the process has
// ended, so a wait changed in the script moves what the later checks see.
class FirstRun : public test::GamePlay {
protected:
    test::RunResult play(const std::string& script, int seed) { return run(script, seed); }
};

TEST_F(FirstRun, TapSpawnsSpeedsUpAndALostRunPaysItsWholeScore) {
    const std::string script =
        "set float UnitCount 10\n"
        "load arc_TEMP0\n"
        "frames 2\n"
        "click TapArea\n"
        // The spawner's timer began at creation: ticks at 2 s and 3.98 s.
        "wait 4.1\n"
        "dump store " + (dir / "early.json").string() + "\n"
        "dump scene " + (dir / "early.scene").string() + "\n"
        // Long enough for a bomb to end the run.
        "wait 90\n"
        "dump store " + (dir / "end.json").string() + "\n"
        "dump scene " + (dir / "end.scene").string() + "\n"
        "quit\n";
    const auto result = play(script, 7);
    ASSERT_TRUE(result.finished) << result.err;
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const json early = readJson("early.json");
    // The store keeps a float, and -6.1 has no exact binary form, so the double read back is
    // compared within 1e-4.
    EXPECT_NEAR(early["speeed"]["value"].get<double>(), -6.1, 1e-4);
    EXPECT_EQ(early["speeed"]["type"], "float");
    int hostile = 0;
    for (const auto& o : readLines("early.scene"))
        if (o["tag"] == "boom" && o["activeInHierarchy"] == true) ++hostile;
    EXPECT_GE(hostile, 2) << "the two ticks brought objects in";

    const json end = readJson("end.json");
    const double score = end["score"]["value"].get<double>();
    EXPECT_EQ(score, std::round(score)) << "a lost run leaves its score whole";
    // The script sets the balance to 10 before the run, so the payout must be added to it, not
    // replace it: a score of 7 would leave 17.
    EXPECT_DOUBLE_EQ(end["UnitCount"]["value"].get<double>(), 10 + score);
    EXPECT_EQ(end["tryCount"]["value"], 1);
    EXPECT_EQ(end["tryCount"]["type"], "int");

    const auto scene = readLines("end.scene");
    const json* panel = object(scene, "GameOver");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ((*panel)["activeInHierarchy"], true);
    EXPECT_EQ(object(scene, "Avatar"), nullptr) << "the avatar went with the run";
}

}  // namespace
}  // namespace af
