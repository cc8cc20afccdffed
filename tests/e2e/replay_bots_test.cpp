// 200 runs played by the bot over every arc and the tutorial, with random and reactive
// presses, modules, abilities, pauses and invulnerable stretches, each recorded by the game
// and every one verified by the real binary's --verify.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/game_play.h"

namespace af {
namespace {

namespace fs = std::filesystem;

struct Job {
    std::string arc;
    std::string bot;
    int runs;
};

// One script a job: every run starts from the map with its own module and abilities,
// so that nothing is written into the store while a run is under way.
std::string scriptFor(const Job& job, int firstRun, unsigned seed, const fs::path& dir) {
    std::mt19937 rnd(seed);
    auto between = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rnd); };
    std::ostringstream s;
    s << "set string lang ENG\n";
    for (int k = 0; k < job.runs; ++k) {
        s << "load MainMenu\n";
        s << "set int ActiveModule " << rnd() % 8 << "\n";
        s << "set int Ability " << rnd() % 3 << "\n";
        s << "record " << (dir / (std::to_string(firstRun + k) + ".afr")).string() << "\n";
        s << "load " << job.arc << "\n";
        if (rnd() % 2) {
            // Alive for certain while it pauses, fires both abilities and resumes.
            s << "god on\nwait " << between(1.5, 4) << "\nkey tap z\nwait " << between(0.1, 2)
              << "\nkey tap escape\nwait " << between(0.1, 1) << "\nclick ResumeButton\nkey tap x\nwait "
              << between(0.5, 3) << "\ngod off\n";
        }
        s << "wait " << between(5, 40) << "\n";
    }
    s << "quit\n";
    return s.str();
}

class BotRecordings : public test::GamePlay {};

TEST_F(BotRecordings, TwoHundredRunsOverEveryArcAllVerify) {
    const std::vector<std::string> arcs{"arc_TEMP0", "S", "S1", "S2", "A", "A1", "A11", "Tutorial"};
    const std::vector<std::string> bots{"random", "reactive:0.15", "reactive:0.4"};
    std::vector<Job> jobs;
    for (std::size_t a = 0; a < arcs.size(); ++a)
        for (const auto& bot : bots) jobs.push_back({arcs[a], bot, 0});
    const int total = 200;
    for (int i = 0; i < total; ++i) ++jobs[static_cast<std::size_t>(i) % jobs.size()].runs;

    int run = 1;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        SCOPED_TRACE(job.arc + " " + job.bot);
        const fs::path script = dir / ("job" + std::to_string(j) + ".play");
        std::ofstream(script) << scriptFor(job, run, static_cast<unsigned>(j + 1), dir);
        // Advertisements off: an interstitial left up from a lost run would swallow the pause.
        const auto r = test::runToEnd({ARCFLIP_BIN, "--headless", "--store", (dir / ("job" + std::to_string(j) + ".db")).string(),
                                       "--seed", std::to_string(j + 11), "--bot", job.bot, "--ads", "off", "--script",
                                       script.string()},
                                      "", 300);
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
        run += job.runs;
    }

    int verified = 0, scored = 0;
    std::vector<std::string> scenes;
    for (int i = 1; i < run; ++i) {
        const fs::path file = dir / (std::to_string(i) + ".afr");
        ASSERT_TRUE(fs::exists(file)) << "run " << i << " was not recorded";
        const auto v = test::runToEnd({ARCFLIP_BIN, "--verify", file.string()}, "", 120);
        ASSERT_TRUE(v.finished);
        EXPECT_EQ(v.exitCode, 0) << file << ": " << v.out;
        const nlohmann::json line = nlohmann::json::parse(v.out);
        if (v.exitCode == 0) ++verified;
        if (line["score"].get<long long>() > 0) ++scored;
        scenes.push_back(line["scene"]);
    }
    EXPECT_EQ(verified, total);
    for (const auto& arc : arcs) EXPECT_NE(std::find(scenes.begin(), scenes.end(), arc), scenes.end()) << arc;
    EXPECT_GT(scored, total / 4) << "many runs ended by reporting a score";
}

}  // namespace
}  // namespace af
