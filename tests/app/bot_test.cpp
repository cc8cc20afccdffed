// The bot: how it reads its kind, what the reactive player chooses in front of a hostile,
// and whole runs played through the real binary.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/bot.h"
#include "state/corridor.h"
#include "tests/app/child_process.h"

namespace af {
namespace {

struct KindCase {
    const char* text;
    bool ok;
    BotKind::Mode mode;
    float reaction;
};

TEST(BotKindText, ReadsTheKindsAndRefusesTheRest) {
    const KindCase cases[] = {
        {"random", true, BotKind::Mode::Random, 0},
        {"reactive:0.25", true, BotKind::Mode::Reactive, 0.25f},
        {"reactive:0", true, BotKind::Mode::Reactive, 0},
        {"reactive:2", true, BotKind::Mode::Reactive, 2},
        {"reactive:2.5", false, {}, 0},
        {"reactive:-1", false, {}, 0},
        {"reactive:", false, {}, 0},
        {"reactive:0.2s", false, {}, 0},
        {"reactive", false, {}, 0},
        {"Random", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const KindCase& c : cases) {
        BotKind k;
        std::string error;
        EXPECT_EQ(parseBotKind(c.text, k, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(k.mode, c.mode) << c.text;
            EXPECT_FLOAT_EQ(k.reaction, c.reaction) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

// A bomb of the first arc's size scrolling in at the first arc's speed.
Sighting bombAt(float x, float y) { return {x, y, 0.29f, 0.29f, -6, 0}; }

DodgePlan going(float y, int direction, float reaction = 0.25f) {
    DodgePlan p;
    p.avatarY = y;
    p.direction = direction;
    p.speed = 4.5f;
    p.reaction = reaction;
    return p;
}

TEST(ReactivePlayer, FlipsAwayFromABombOnItsWayAndOnlyThen) {
    // Going up from the middle, a bomb 1.2 s ahead where the avatar will be then.
    const std::vector<Sighting> ahead = {bombAt(corridor::kAvatarX + 7.2f, 4.5f * 1.2f - 7.2f)};
    // The avatar wraps at the top: after 1.2 s at 4.5 u/s from 0 it is at 5.4 - 7.2 = -1.8.
    EXPECT_LT(clearSeconds(going(0, 1), {}, ahead, 2), 2.0f);
    EXPECT_TRUE(shouldPress(going(0, 1), ahead));

    // The same bomb does nothing to an avatar going down, which is far from it then.
    EXPECT_FLOAT_EQ(clearSeconds(going(0, -1), {}, ahead, 2), 2.0f);
    EXPECT_FALSE(shouldPress(going(0, -1), ahead));

    // Nothing on screen: no press.
    EXPECT_FALSE(shouldPress(going(0, 1), {}));
}

TEST(ReactivePlayer, APressAlreadyOnItsWayIsCounted) {
    // Going up, the avatar meets this bomb near the top wall 0.73 s from now.
    const std::vector<Sighting> ahead = {bombAt(corridor::kAvatarX + 4.4f, 3.3f)};
    DodgePlan p = going(0, 1);
    EXPECT_TRUE(shouldPress(p, ahead));
    // The press the bot already decided on turns the avatar before it meets the bomb.
    p.pending = {0.25f};
    EXPECT_FLOAT_EQ(clearSeconds(p, p.pending, ahead, 2), 2.0f);
    EXPECT_FALSE(shouldPress(p, ahead));
}

TEST(ReactivePlayer, TooSlowAPlayerCannotDodgeWhatIsAlreadyUponIt) {
    // A bomb touching the avatar's path 0.2 s from now: a press landing after 0.35 s is late
    // for either way, so the slow player does not press for it.
    const std::vector<Sighting> close = {bombAt(corridor::kAvatarX + 1.2f, 0.9f)};
    EXPECT_LT(clearSeconds(going(0, 1, 0.35f), {}, close, 2), 0.35f);
    EXPECT_FALSE(shouldPress(going(0, 1, 0.35f), close));
}

// ---------------------------------------------------------------- through the binary

namespace fs = std::filesystem;

struct Line {
    int run;
    std::string arc, end;
    double seconds, score;
};

std::vector<Line> botLines(const std::string& out) {
    std::vector<Line> lines;
    const std::regex re(R"(bot: run=(\d+) arc=(\S+) seconds=([0-9.]+) score=([0-9.]+) end=(\w+) heavy=(\d+)/(\d+))");
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_match(l, m, re))
            lines.push_back({std::stoi(m[1]), m[2], m[5], std::stod(m[3]), std::stod(m[4])});
    }
    return lines;
}

TEST(BotRuns, PlaysRestartsAndPaysEveryRunIntoTheSave) {
    const fs::path dir = fs::temp_directory_path() / ("arcflip-bot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string save = (dir / "save.db").string();
    const test::RunResult r = test::runToEnd({ARCFLIP_BIN, "--headless", "--store", save, "--seed", "5", "--scene",
                                              "arc_TEMP0", "--bot", "random", "--bot-runs", "3"},
                                             "", 120);
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<Line> lines = botLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    double paid = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].run, static_cast<int>(i) + 1);
        EXPECT_EQ(lines[i].arc, "arc_TEMP0");
        EXPECT_EQ(lines[i].end, "lost");
        EXPECT_GT(lines[i].seconds, 0.5);
        paid += lines[i].score;
    }
    // Each run was started by a press and lost; the save counts the tries and holds the pay.
    const test::RunResult d = test::runToEnd({ARCFLIP_BIN, "--headless", "--store", save, "--scene", "MainMenu",
                                              "--script", "-"},
                                             "dump store\nquit\n", 60);
    ASSERT_EQ(d.exitCode, 0) << d.err;
    const nlohmann::json store = nlohmann::json::parse(d.out);
    EXPECT_EQ(store["tryCount"]["value"], 3);
    EXPECT_NEAR(store["UnitCount"]["value"].get<double>(), paid, 1e-3);
    fs::remove_all(dir);
}

TEST(BotRuns, TheSameSeedPlaysTheSameRunAndReactionTimeMatters) {
    auto play = [](const char* kind, const char* seed) {
        const test::RunResult r =
            test::runToEnd({ARCFLIP_BIN, "--headless", "--store", ":memory:", "--seed", seed, "--scene", "arc_TEMP0",
                            "--bot", kind, "--bot-limit", "120"},
                           "", 120);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::vector<Line> lines = botLines(r.out);
        EXPECT_EQ(lines.size(), 1u) << r.out;
        return lines.empty() ? Line{} : lines[0];
    };
    const Line a = play("reactive:0.25", "11"), b = play("reactive:0.25", "11");
    EXPECT_EQ(a.seconds, b.seconds);
    EXPECT_EQ(a.score, b.score);
    // Over a few seeds a player who sees and reacts outlives one who taps at random.
    double reactive = 0, random = 0;
    for (const char* seed : {"1", "2", "3", "4"}) {
        reactive += play("reactive:0.25", seed).seconds;
        random += play("random", seed).seconds;
    }
    EXPECT_GT(reactive, 2 * random);
}

}  // namespace
}  // namespace af
