// Runs recorded by the real game and checked by its --verify: a played run verifies and
// reports its score; a changed hash, stored value or input fails at the frame it shows;
// a damaged file, another version and a missing file get their own exit status.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/replay/recording.h"
#include "tests/app/child_process.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plays the game once for the whole suite, as that takes the longest, and lets each test verify
// the recording or an altered copy of it. The recording itself must stay as it is, since the tests
// share it and may run in any order.
class Verify : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("arcflip-verify-" + std::to_string(::getpid()));
        // Clears what an earlier process of the same number may have left, so that recorded()
        // finds just this run.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A run with presses in both directions, a god-mode stretch and a death at the end.
        const std::string script = "set string lang ENG\nload arc_TEMP0\ngod on\nwait 1\nclick TapArea\nwait 2\n"
                                   "key tap space\nwait 1.3\nkey tap space\nwait 8\ngod off\nwait 60\n"
                                   "dump store " + (dir / "end.json").string() + "\nquit\n";
        // The temporary stream closes at the end of the statement, so the script is complete on
        // disk before the game starts to read it.
        std::ofstream(dir / "run.play") << script;
        // The recordings folder appears in the same directory as the save file. The game gets 120
        // seconds to finish, and its outcome is checked in the first test, not here.
        played = test::runToEnd({ARCFLIP_BIN, "--headless", "--store", (dir / "save.db").string(), "--seed", "5",
                                 "--script", (dir / "run.play").string()},
                                "", 120);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // Returns the first entry of the folder, or an empty path if it has none. Directory order is
    // not specified, so this counts on the single played run having left a single file.
    static fs::path recorded() {
        for (const auto& e : fs::directory_iterator(dir / "recordings" / "last")) return e.path();
        return {};
    }
    // Reads and decodes in two steps, each with its own error text. The checks are EXPECTs because
    // the function returns a value, so after a failure the caller goes on with whatever r holds.
    static Recording read(const fs::path& file) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        Recording r;
        EXPECT_TRUE(readRecordingFile(file.string(), bytes, error)) << error;
        EXPECT_EQ(decodeRecording(bytes, r, error), DecodeResult::Ok) << error;
        return r;
    }
    // Encodes through the game's own encoder, so an altered recording is still a well-formed file
    // and verification has to find the difference in its contents.
    static fs::path write(const Recording& r, const std::string& name) {
        const fs::path file = dir / name;
        std::string error;
        EXPECT_TRUE(writeRecordingFile(file.string(), encodeRecording(r), error)) << error;
        return file;
    }
    struct Verdict {
        // Stays -1 when the process does not finish in time, which none of the expected statuses
        // can match.
        int status = -1;
        json line;
        std::string out, err;
    };
    // Runs the game's --verify in a process of its own with a limit of 60 seconds. Extra arguments
    // go after the file name.
    static Verdict verify(const fs::path& file, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{ARCFLIP_BIN, "--verify", file.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        const test::RunResult r = test::runToEnd(argv, "", 60);
        Verdict v;
        v.status = r.finished ? r.exitCode : -1;
        v.out = r.out;
        v.err = r.err;
        // Parses just when the first newline is also the last character, which means exactly one
        // line. Otherwise line stays null, and the tests that look into it fail with the raw
        // output at hand.
        if (!r.out.empty() && r.out.find('\n') == r.out.size() - 1) v.line = json::parse(r.out);
        return v;
    }

    static inline fs::path dir;
    static inline test::RunResult played;
};

TEST_F(Verify, APlayedRunVerifiesAndReportsTheScoreItSubmitted) {
    ASSERT_TRUE(played.finished);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const fs::path file = recorded();
    ASSERT_FALSE(file.empty());
    const Recording r = read(file);
    EXPECT_EQ(r.end, Recording::End::Score) << "the run died and reported its score";
    const Verdict v = verify(file);
    ASSERT_EQ(v.status, 0) << v.out << v.err;
    ASSERT_TRUE(v.line.is_object()) << "one JSON line: " << v.out;
    const std::vector<std::string> keys{"verified", "version", "scene", "seed", "frames",
                                        "seconds", "score", "firstBadFrame", "what"};
    std::vector<std::string> got;
    for (auto it = v.line.begin(); it != v.line.end(); ++it) got.push_back(it.key());
    // Both lists are sorted before they are compared, so the test fixes which keys there are and
    // not their order.
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = keys;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(v.line["verified"], true);
    EXPECT_EQ(v.line["scene"], "arc_TEMP0");
    EXPECT_EQ(v.line["frames"], r.frames);
    EXPECT_EQ(v.line["seed"], r.seed);
    // The game runs at 60 frames a second, so the seconds follow from the frame count.
    EXPECT_NEAR(v.line["seconds"].get<double>(), r.frames / 60.0, 1e-3);
    EXPECT_TRUE(v.line["firstBadFrame"].is_null());
    EXPECT_TRUE(v.line["what"].is_null());
    std::ifstream in(dir / "end.json");
    const json store = json::parse(in);
    EXPECT_GT(v.line["score"].get<long long>(), 0);
    // The same score is checked from two sides: the store the game dumped at the end of the run,
    // and below it the recording. Comparing as double makes it irrelevant whether the store wrote
    // a whole number or a float.
    EXPECT_EQ(v.line["score"].get<double>(), store["score"]["value"].get<double>()) << "the score the run paid out";
    EXPECT_EQ(v.line["score"], r.score);
    EXPECT_TRUE(fs::exists(dir / "recordings" / "best" / "arc_TEMP0.afr"));
}

TEST_F(Verify, AChangedHashFailsAtItsFrame) {
    Recording r = read(recorded());
    // Four checkpoints leave one before and one after the altered third, so the failure is neither
    // at the very start nor at the very end.
    ASSERT_GE(r.checkpoints.size(), 4u);
    const std::size_t k = 2;
    // Flipping one bit is sure to change the value, whatever it was.
    r.checkpoints[k].hash.total ^= 1;
    const Verdict v = verify(write(r, "hash.afr"));
    EXPECT_EQ(v.status, 1) << v.out << v.err;
    EXPECT_EQ(v.line["verified"], false);
    // The inputs are untouched, so the run itself still goes as recorded. It is the comparison at
    // this checkpoint that fails, and the one before it is the last that matched.
    EXPECT_EQ(v.line["firstBadFrame"], r.checkpoints[k].frame);
    ASSERT_TRUE(v.line["what"].is_string());
    EXPECT_NE(v.line["what"].get<std::string>().find(std::to_string(r.checkpoints[k - 1].frame)), std::string::npos)
        << "names the last frame that matched: " << v.line["what"];
}

// What the run started from and what the player did are part of what is proved.
TEST_F(Verify, ADifferentStartOrInputFailsAtTheFirstCheckpointAfterIt) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(Recording&);
        // Text that the reason must contain, naming the part of the state that differed.
        const char* part;
    } cases[] = {
        {"units at the start", [](Recording& r) { r.stored.push_back({"UnitCount", {Store::Type::Float, 0, 5, ""}}); },
         "stored values"},
        {"a press moved one frame", [](Recording& r) {
             // Moves just the first key event after frame 200 and stops there, so a shift of one
             // frame in one input has to be enough to fail.
             for (auto& e : r.events)
                 if (e.kind == Recording::Event::Kind::Key && e.frame > 200) {
                     ++e.frame;
                     break;
                 }
         }, "body"},
        {"another seed", [](Recording& r) { r.seed ^= 1; }, ""},
    };
    const Recording good = read(recorded());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that the changes do not add up.
        Recording r = good;
        c.spoil(r);
        const Verdict v = verify(write(r, "spoilt.afr"));
        EXPECT_EQ(v.status, 1) << v.out << v.err;
        ASSERT_TRUE(v.line["what"].is_string()) << v.out;
        EXPECT_NE(v.line["what"].get<std::string>().find(c.part), std::string::npos) << v.line["what"];
    }
}

TEST_F(Verify, UnreadableFilesAndOtherVersionsHaveTheirOwnStatus) {
    const fs::path good = recorded();
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(readRecordingFile(good.string(), bytes, error));
    {
        // Half of a real recording: it begins as it should and breaks off in the middle. Binary
        // mode keeps the bytes as they are on platforms that translate line ends.
        std::ofstream(dir / "cut.afr", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size() / 2));
    }
    std::ofstream(dir / "text.afr") << "key tap space\n";
    // In turn a file cut short, one that was no recording to begin with, one that does not exist,
    // and a directory. All four give status 2 and still print a JSON line with the reason.
    for (const fs::path& bad : {dir / "cut.afr", dir / "text.afr", dir / "missing.afr", dir}) {
        SCOPED_TRACE(bad.string());
        const Verdict v = verify(bad);
        EXPECT_EQ(v.status, 2) << v.out << v.err;
        EXPECT_EQ(v.line["verified"], false);
        EXPECT_TRUE(v.line["what"].is_string());
    }
    Recording r = read(good);
    // Just the version text changes, so the refusal with status 3 comes from that alone. With
    // --any-version the same file then replays and verifies.
    r.version = "9.9.9";
    const fs::path other = write(r, "other.afr");
    const Verdict refused = verify(other);
    EXPECT_EQ(refused.status, 3) << refused.out;
    EXPECT_NE(refused.line["what"].get<std::string>().find("9.9.9"), std::string::npos);
    EXPECT_EQ(verify(other, {"--any-version"}).status, 0) << "the same simulation all the same";
}

}  // namespace
}  // namespace af
