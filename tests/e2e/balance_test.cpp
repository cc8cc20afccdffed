// make balance's tool on a few seeds: it reads what the bots write, so a change to either
// side that parts them shows here, not only when the full report is next made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/child_process.h"

namespace af {
namespace {

namespace fs = std::filesystem;

TEST(BalanceReport, ATableRowForEveryArcAndBotAndAVerdictForEveryTarget) {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    const fs::path out = fs::temp_directory_path() / ("arcflip-balance-" + std::to_string(::getpid()));
    fs::remove_all(out);
    const test::RunResult r =
        test::runToEnd({"/usr/bin/python3", ARCFLIP_SOURCE_DIR "/tools/balance.py", ARCFLIP_BIN, "--seeds", "2",
                        "--jobs", "2", "--limit", "60", "--purchase-seeds", "2", "--purchase-runs", "3", "--out",
                        out.string()},
                       "", 120);
    ASSERT_TRUE(r.finished);
    // Two seeds decide nothing about the targets: it may say FAIL (1), never break (other).
    ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err;
    std::ifstream in(out / "balance.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string t = text.str();
    for (const char* arc : {"arc_TEMP0", "S", "S1", "S2", "A", "A1", "A11"})
        for (const char* bot : {"random", "reactive:0.15", "reactive:0.25", "reactive:0.35"})
            EXPECT_NE(t.find(std::string("| ") + arc + " | " + bot + " |"), std::string::npos) << arc << ' ' << bot;
    int verdicts = 0;
    for (std::size_t at = 0; (at = t.find("\nPASS ", at)) != std::string::npos; ++at) ++verdicts;
    for (std::size_t at = 0; (at = t.find("\nFAIL ", at)) != std::string::npos; ++at) ++verdicts;
    EXPECT_EQ(verdicts, 12) << t;  // two branches, the first arc, the purchase, seven arcs' heavies, the boss
    std::ifstream runs(out / "runs.csv");
    int lines = 0;
    for (std::string l; std::getline(runs, l);) ++lines;
    EXPECT_EQ(lines, 1 + 7 * 4 * 2);
    fs::remove_all(out);
}

}  // namespace
}  // namespace af
