// The command line parsed in-process: what each option sets.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/options.h"
#include "app/providers.h"

#include <cstdlib>

namespace af {
namespace {

// Everything one parseOptions call leaves behind: its return value, the exit status, the filled
// options and the text of both streams.
struct Parsed {
    bool ok;
    int status;
    AppOptions options;
    std::string out, err;
};

Parsed parse(std::vector<const char*> args) {
    // argv[0] is the program's name, so a test passes just the arguments after it.
    args.insert(args.begin(), "arcflip");
    // Value-initialised, so ok starts as false and status as 0 before parseOptions writes to them.
    Parsed p{};
    std::ostringstream out, err;
    p.ok = parseOptions(static_cast<int>(args.size()), args.data(), p.options, p.status, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(Options, DefaultsWithoutArguments) {
    const Parsed p = parse({});
    ASSERT_TRUE(p.ok);
    EXPECT_FALSE(p.options.headless);
    EXPECT_EQ(p.options.store, "");
    // The seed is tested for presence rather than compared with a number, since 0 could itself be
    // a seed. EveryOptionIsTaken dereferences it for the value.
    EXPECT_FALSE(p.options.seed);
    EXPECT_EQ(p.options.scene, "");
    EXPECT_EQ(p.options.script, "");
    EXPECT_EQ(p.options.fps, 60);
    EXPECT_EQ(p.options.log, "");
}

TEST(Options, AdsAndServicesSwitches) {
    const Parsed d = parse({});
    EXPECT_TRUE(d.options.ads);
    EXPECT_EQ(d.options.services, "online");
    EXPECT_EQ(d.options.adKey, "");
    const Parsed p = parse({"--ads", "off", "--services", "cancel", "--ad-key", "abc"});
    ASSERT_TRUE(p.ok) << p.err;
    EXPECT_FALSE(p.options.ads);
    EXPECT_EQ(p.options.services, "cancel");
    EXPECT_EQ(p.options.adKey, "abc");
    EXPECT_FALSE(parse({"--ads", "maybe"}).ok);
    EXPECT_FALSE(parse({"--services", "sometimes"}).ok);
}

TEST(Options, BotOptions) {
    const Parsed p = parse({"--bot", "reactive:0.35", "--bot-runs", "30", "--bot-limit", "240"});
    ASSERT_TRUE(p.ok) << p.err;
    EXPECT_EQ(p.options.bot, "reactive:0.35");
    EXPECT_EQ(p.options.botRuns, 30);
    EXPECT_FLOAT_EQ(p.options.botLimit, 240);
    // The first element spells out its type because a bare brace list gives the loop nothing to
    // deduce from; the others convert to it. The last case shows that --bot-runs is refused when
    // no --bot goes with it.
    for (std::vector<const char*> bad : {std::vector<const char*>{"--bot", "clever"},
                                         {"--bot", "reactive:3"},
                                         {"--bot", "random", "--bot-runs", "0"},
                                         {"--bot", "random", "--bot-runs", "two"},
                                         {"--bot", "random", "--bot-limit", "-5"},
                                         {"--bot-runs", "3"}}) {
        const Parsed b = parse(bad);
        EXPECT_FALSE(b.ok) << bad[1];
        EXPECT_EQ(b.status, 2) << bad[1];
        // A search for --bot also matches --bot-runs and --bot-limit, so one check covers
        // whichever of the three the message names.
        EXPECT_NE(b.err.find("--bot"), std::string::npos) << b.err;
    }
}

TEST(Options, AdKeyFromTheOptionTheEnvironmentOrTheExample) {
    // A value inherited from the shell that runs the tests would hide the fallback checked next.
    unsetenv("ARCFLIP_AD_KEY");
    EXPECT_EQ(adKeyFrom(parse({}).options), "5c07e1d3a9f2486b0e3d7c51a8b2f69d04e7c3a15b8d2f60");
    setenv("ARCFLIP_AD_KEY", "from-the-environment", 1);
    EXPECT_EQ(adKeyFrom(parse({}).options), "from-the-environment");
    EXPECT_EQ(adKeyFrom(parse({"--ad-key", "given"}).options), "given") << "the option wins";
    // The environment belongs to the whole process, so a variable left set would reach the tests
    // that run after this one.
    unsetenv("ARCFLIP_AD_KEY");
}

TEST(Options, EveryOptionIsTaken) {
    // This seed is 2^64 - 1, the largest that fits in 64 bits. The next number up is refused in
    // BadValuesEndWithStatusTwo.
    const Parsed p = parse({"--headless", "--store", ":memory:", "--seed", "18446744073709551615", "--scene", "4",
                            "--script", "-", "--fps", "30", "--log", "/tmp/x.log"});
    ASSERT_TRUE(p.ok) << p.err;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.store, ":memory:");
    ASSERT_TRUE(p.options.seed);
    EXPECT_EQ(*p.options.seed, 18446744073709551615ULL);
    EXPECT_EQ(p.options.scene, "4");
    EXPECT_EQ(p.options.script, "-");
    EXPECT_EQ(p.options.fps, 30);
    EXPECT_EQ(p.options.log, "/tmp/x.log");
}

// A false result does not by itself mean a failure: it tells the caller to end now, and the status
// says how. Help and version text goes to out and leaves err empty.
TEST(Options, HelpAndVersionEndWithStatusZero) {
    for (const char* flag : {"--help", "--version"}) {
        const Parsed p = parse({flag});
        EXPECT_FALSE(p.ok) << flag;
        EXPECT_EQ(p.status, 0) << flag;
        EXPECT_FALSE(p.out.empty()) << flag;
        EXPECT_EQ(p.err, "") << flag;
    }
}

TEST(Options, BadFrameRatesSayWhatIsWrong) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"1.5", "arcflip: --fps: not a whole number of frames per second: 1.5\n"},
        {"abc", "arcflip: --fps: not a whole number of frames per second: abc\n"},
        {"1001", "arcflip: --fps: from 1 to 1000 frames per second, not 1001\n"},
        {"0", "arcflip: --fps: from 1 to 1000 frames per second, not 0\n"},
    };
    for (const auto& [value, message] : cases) {
        const Parsed p = parse({"--fps", value});
        EXPECT_EQ(p.status, 2) << value;
        // Compares the first line alone, with its newline, so more text may follow it. Had err no
        // newline, npos + 1 would wrap to 0 and the empty result would fail the comparison.
        EXPECT_EQ(p.err.substr(0, p.err.find('\n') + 1), message) << value;
    }
}

TEST(Options, BadValuesEndWithStatusTwo) {
    // The long seed is 2^64, one more than fits. The last two cases are an option without its
    // value and an unknown option.
    const std::vector<std::vector<const char*>> cases = {
        {"--fps", "1001"}, {"--fps", "-5"},    {"--seed", "18446744073709551616"}, {"--seed", ""},
        {"--store", ""},   {"--script"},      {"-x"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c);
        EXPECT_FALSE(p.ok) << c[0];
        EXPECT_EQ(p.status, 2) << c[0];
        EXPECT_NE(p.err.find("arcflip: "), std::string::npos) << c[0] << ": " << p.err;
    }
}

}  // namespace
}  // namespace af
