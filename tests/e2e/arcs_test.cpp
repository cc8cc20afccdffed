// Arcs played by scripts through the real binary: the first arc survived to its
// completion, a lost run paid again by a rewarded video, and the boss arc to its end.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/e2e/game_play.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Scripts name their dump files through path("x.json") or path("x.scene"), and store, scene and
// count read them back by the bare name, so the two spellings must match.
class ArcPlay : public test::GamePlay {
protected:
    test::RunResult play(const std::string& script, int seed = 3) { return run(script, seed); }
    json store(const std::string& name) { return readJson(name); }
    std::map<std::string, json> scene(const std::string& name) { return byName(name); }
    // Reads the raw dump, one JSON object a line, because the map from scene holds one entry a
    // name and could not tell two enemies from one.
    int count(const std::string& dump, const std::string& objectName) {
        int n = 0;
        for (const json& o : readLines(dump)) n += o["name"] == objectName ? 1 : 0;
        return n;
    }
};

TEST_F(ArcPlay, FirstArcSurvivedWithGodOnCompletesAndLoopsFaster) {
    // The dumps stand on both sides of the minute: 59 s after the tap the arc must still be open,
    // 60.5 s after it completed, and 66.5 s after it in the next loop.
    const auto r = play("set string lang ENG\nload arc_TEMP0\ngod on\nwait 1\nclick TapArea\n"
                        "wait 59\ndump store " + path("before.json") + "\ndump scene " + path("before.scene") +
                        "\nwait 1.5\ndump store " + path("done.json") + "\ndump scene " + path("done.scene") +
                        "\nwait 6\ndump scene " + path("loop.scene") + "\nquit\n");
    // Asserted before any dump is read, since a run that broke off may not have written them.
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(num(store("before.json"), "arc_TEMP0completed"), 0) << "not before the action track's minute";
    const json done = store("done.json");
    EXPECT_EQ(done["arc_TEMP0completed"]["value"], 1);
    EXPECT_EQ(done["IsRewarded_1"]["value"], 1) << "the first completed arc pays its reward";
    EXPECT_GE(num(done, "UnitCount"), 300.0f);
    const auto completed = scene("done.scene");
    EXPECT_TRUE(shown(completed, "CompletedBanner"));
    EXPECT_TRUE(shown(completed, "RewardPopup"));
    EXPECT_EQ(completed.at("RewardAmount")["text"], "300x");
    EXPECT_EQ(count("done.scene", "Enemy") + count("done.scene", "HeavyEnemy"), 0) << "the screen is cleared";
    EXPECT_EQ(completed.at("Music")["pitch"], 1.0);
    const auto loop = scene("loop.scene");
    // 1.35 has no exact binary form, so it is compared within a tolerance; the 1.0 above is exact
    // and can be compared for equality.
    EXPECT_NEAR(loop.at("Music")["pitch"].get<double>(), 1.35, 1e-5) << "the next loop plays faster";
    EXPECT_FALSE(shown(loop, "GameOver"));
}

TEST_F(ArcPlay, LostRunIsPaidAgainByAFinishedRewardedVideo) {
    // Not a fifth try, so no interstitial comes first.
    const auto r = play("set string lang ENG\nset int tryCount 1\nload arc_TEMP0\nwait 1\nkey tap space\n"
                        "wait 90\ndump store " + path("lost.json") + "\ndump scene " + path("lost.scene") +
                        "\nscreenshot " + path("panel.png") + "\nclick RewardButton\nwait 2.5\n"
                        "dump scene " + path("ad.scene") + "\nkey tap space\nwait 3\n"
                        "dump store " + path("paid.json") + "\nclick AdClose\nframes 2\n"
                        "dump scene " + path("after.scene") + "\nquit\n");
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json lost = store("lost.json");
    const auto panel = scene("lost.scene");
    ASSERT_TRUE(shown(panel, "GameOver")) << "the run was lost";
    for (const char* name : {"RewardButton", "LeaderboardButton", "TryCounter", "RestartButton", "MapButton"})
        EXPECT_TRUE(shown(panel, name)) << name;
    EXPECT_EQ(panel.at("TryCounter")["text"], "1/100");
    const float score = num(lost, "score");
    // With a score of 0 both payment checks would hold as 0 == 0 and prove nothing.
    ASSERT_GT(score, 0);
    EXPECT_EQ(num(lost, "UnitCount"), score) << "the run paid its score";
    const auto ad = scene("ad.scene");
    EXPECT_TRUE(shown(ad, "AdOverlay"));
    EXPECT_TRUE(shown(ad, "AdClose"));
    EXPECT_EQ(ad.at("AdCountdown")["text"], "Reward in 3");
    const json paid = store("paid.json");
    EXPECT_EQ(num(paid, "UnitCount"), 2 * score) << "a finished video pays the score once more";
    // The script set tryCount to 1 and the one run makes it 2; another run started by the space
    // key would show as a higher count.
    EXPECT_EQ(num(paid, "tryCount"), 2) << "the space key did not reach the game under the ad";
    const auto after = scene("after.scene");
    EXPECT_FALSE(shown(after, "AdOverlay"));
    EXPECT_TRUE(shown(after, "GameOver"));
}

TEST_F(ArcPlay, BossArcWithGodOnReachesTheClosingScene) {
    std::string s = "set string lang ENG\nload A11\ngod on\nwait 1\nkey tap space\n";
    // With the second waited before the loop, the dumps fall 31 s and 61 s after the load, on
    // either side of the 48 s at which the guns start.
    for (int second = 1; second <= 150; ++second) {
        s += "wait 1\nkey tap space\n";
        if (second == 30) s += "dump scene " + path("fight.scene") + "\n";
        if (second == 60) s += "dump scene " + path("guns.scene") + "\n";
    }
    s += "wait 2\ndump scene " + path("end.scene") + "\ndump store " + path("end.json") + "\nquit\n";
    const auto r = play(s);
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto fight = scene("fight.scene");
    EXPECT_TRUE(shown(fight, "TV"));
    EXPECT_FALSE(shown(fight, "BossGun1")) << "the guns wait for the second phase";
    const auto guns = scene("guns.scene");
    // The boss may already be beaten by this dump; the guns are asked for only while the TV is
    // still shown.
    if (shown(guns, "TV")) {
        EXPECT_TRUE(shown(guns, "BossGun1")) << "from 48 s the guns fire";
    }
    const auto end = scene("end.scene");
    EXPECT_TRUE(shown(end, "Title")) << "A11_end is on screen";
    EXPECT_EQ(end.at("Title")["scene"], "A11_end");
    // Asks that the dump has no TV entry at all, so an object merely hidden would fail here.
    EXPECT_EQ(end.count("TV"), 0u);
    const json saved = store("end.json");
    EXPECT_EQ(saved["IsRewarded_3"]["value"], 1) << "the boss pays its reward";
    EXPECT_EQ(saved["scorePublic"]["type"], "int");
}

}  // namespace
}  // namespace af
