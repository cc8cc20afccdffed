// The real binary, end to end: command line, play scripts on stdin, the save file
// through sqlite3, stop signals, a second instance and a damaged save.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/child_process.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::runToEnd;

// A file that cannot be opened reads as an empty string rather than throwing, so a missing file
// shows up at the caller as a failed comparison or JSON parse. Binary mode keeps the bytes exact,
// which the damaged-save and picture tests rely on.
std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Gives each test a fresh directory holding its own save and log, so the lock on a save and the
// rows in it never leak from one test into another.
class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and the same
        // string then holds the name of the directory it created.
        std::string tmpl = (fs::path(::testing::TempDir()) / "arcflip_cli_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        store = (dir / "store.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // With `--script -` the game takes its script from stdin, so a test drives it either with the
    // whole input given to runToEnd or line by line through ChildProcess::write.
    std::vector<std::string> game(std::vector<std::string> extra = {}) const {
        std::vector<std::string> a{ARCFLIP_BIN, "--headless", "--store", store, "--script", "-"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }

    // The rows of the save file as sqlite3 reads them: key -> {type, value}.
    std::map<std::string, nlohmann::json> rowsInFile() const {
        // A separate sqlite3 process does the reading, so only what has reached the file is seen,
        // never what the game still holds in memory.
        const std::string text = test::capture({"sqlite3", "-json", store, "select key, type, value from prefs"});
        std::map<std::string, nlohmann::json> rows;
        // sqlite3 prints nothing for zero rows and capture gives "" when the command fails. Both
        // become an empty map here, since parsing empty text would throw. The polling tests count
        // on this: a read that comes too early is just another round.
        if (text.find_first_not_of(" \n") == std::string::npos) return rows;
        for (const auto& row : nlohmann::json::parse(text)) rows[row.at("key").get<std::string>()] = row;
        return rows;
    }

    fs::path dir;
    std::string store;
};

TEST_F(Cli, DumpStoreShowsWhatTheFileHolds) {
    // Standard output must hold the dump and nothing else, because the whole of it is parsed as
    // one JSON document below.
    auto r = runToEnd(game(), "set int a 3\n"
                              "set float b 0.1\n"
                              "set string c \"two words\"\n"
                              "dump store\n"
                              "quit\n");
    ASSERT_TRUE(r.finished) << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dump = nlohmann::json::parse(r.out);
    // Whole objects are compared, so an extra field in an entry would fail too. For `b` the dump
    // has to print 0.1 itself: the float widened to double is about 0.100000001, which is not
    // equal to the 0.1 expected here.
    EXPECT_EQ(dump["a"], (nlohmann::json{{"type", "int"}, {"value", 3}}));
    EXPECT_EQ(dump["b"], (nlohmann::json{{"type", "float"}, {"value", 0.1}}));
    EXPECT_EQ(dump["c"], (nlohmann::json{{"type", "string"}, {"value", "two words"}}));

    // Every key the game holds (its own ones too) is in the file with the same type and value.
    const auto rows = rowsInFile();
    // Equal sizes, together with the lookup of each dumped key below, prove that both sides hold
    // the same set of keys. Without this check, a row present only in the file would go unnoticed.
    ASSERT_EQ(rows.size(), dump.size()) << r.out;
    for (const auto& [key, entry] : dump.items()) {
        ASSERT_TRUE(rows.count(key)) << key;
        const auto& row = rows.at(key);
        EXPECT_EQ(row["type"], entry["type"]) << key;
        // The file may hold the float widened to a double while the dump holds its short decimal
        // form. Narrowing both back to float makes 0.100000001 and 0.1 the same value.
        if (entry["type"] == "float")
            EXPECT_EQ(row["value"].get<float>(), entry["value"].get<float>()) << key;
        else
            EXPECT_EQ(row["value"], entry["value"]) << key;
    }

    // The log goes beside the save by default.
    EXPECT_NE(readFile(dir / "arcflip.log").find("arcflip "), std::string::npos);
}

TEST_F(Cli, ScriptsAreReadFromAFileToo) {
    const fs::path script = dir / "play.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts. The dump names a file, which is why standard output is expected to
    // stay empty, and with no `quit` the script simply runs out and the game ends with status 0.
    std::ofstream(script) << "# from a file\nset int fromFile 1\ndump store " << (dir / "dump.json").string() << "\n";
    auto r = runToEnd({ARCFLIP_BIN, "--headless", "--store", store, "--script", script.string()}, "");
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const auto dump = nlohmann::json::parse(readFile(dir / "dump.json"));
    EXPECT_EQ(dump["fromFile"]["value"], 1);
    EXPECT_EQ(rowsInFile().at("fromFile")["value"], 1);
}

TEST_F(Cli, AScriptLineNamingAMissingSceneFailsWithItsNumber) {
    auto r = runToEnd(game(), "set int kept 1\n"
                              "\n"
                              "# next line fails\n"
                              "load no_such_scene\n"
                              "set int after 1\n");
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("script:4: load: no scene named 'no_such_scene'"), std::string::npos) << r.err;
    // What came before the failing line is saved; nothing after it ran.
    const auto rows = rowsInFile();
    EXPECT_EQ(rows.count("kept"), 1u);
    EXPECT_EQ(rows.count("after"), 0u);
}

class CliStop : public Cli, public ::testing::WithParamInterface<int> {};

// A stop signal has to be handled, not die of: the game saves and then exits by itself with 128
// plus the signal number, 143 for SIGTERM and 130 for SIGINT. Checking exited() first tells this
// apart from a process the signal killed.
TEST_P(CliStop, WritesWithoutASaveSurviveTheSignal) {
    const int sig = GetParam();
    ChildProcess p(game());
    ASSERT_TRUE(p.started());
    // The dump shows the write has happened; the long wait keeps the game running.
    p.write("set int survivor 7\ndump store\nwait 1000000\n");
    // The script runs in order, so once the key shows in the dump the `set` before it is done and
    // the signal cannot arrive too early.
    ASSERT_TRUE(p.waitForOutput("\"survivor\"", 60)) << p.err();
    p.signal(sig);
    ASSERT_TRUE(p.wait(60)) << p.err();
    ASSERT_TRUE(p.exited()) << "killed by signal " << p.termSignal();
    EXPECT_EQ(p.exitCode(), 128 + sig);
    const auto rows = rowsInFile();
    ASSERT_EQ(rows.count("survivor"), 1u) << p.err();
    EXPECT_EQ(rows.at("survivor")["value"], 7);
}

TEST_P(CliStop, ASecondSignalRightAfterTheFirstLetsTheSaveFinish) {
    const int sig = GetParam();
    ChildProcess p(game());
    ASSERT_TRUE(p.started());
    p.write("set int survivor 8\ndump store\nwait 1000000\n");
    ASSERT_TRUE(p.waitForOutput("\"survivor\"", 60)) << p.err();
    // Back to back, as GNU timeout sends them.
    p.signal(sig);
    // If the first signal put the default action back, this one would kill the game in the middle
    // of its save, and the exited() check below would fail.
    p.signal(sig);
    ASSERT_TRUE(p.wait(60)) << p.err();
    ASSERT_TRUE(p.exited()) << "killed by signal " << p.termSignal();
    EXPECT_EQ(p.exitCode(), 128 + sig);
    const auto rows = rowsInFile();
    ASSERT_EQ(rows.count("survivor"), 1u) << p.err();
    EXPECT_EQ(rows.at("survivor")["value"], 8);
}

// The lambda turns the signal number into the last part of the test's name, so a failure reads as
// SIGTERM or SIGINT instead of an index.
INSTANTIATE_TEST_SUITE_P(Signals, CliStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

TEST_F(Cli, AWriteReachesTheFileWhileTheGameRunsOn) {
    ChildProcess p(game());
    ASSERT_TRUE(p.started());
    p.write("set int ticked 1\ndump store\nwait 1000000\n");
    ASSERT_TRUE(p.waitForOutput("\"ticked\"", 60)) << p.err();
    // No save, no scene change, no exit: only the running game's clock writes it.
    bool inFile = false;
    // Polls up to 200 times with 0.05 s between reads, so the write has at least 10 s to land.
    // Pumping instead of sleeping keeps the child's output pipes drained meanwhile.
    for (int i = 0; i < 200 && !inFile; ++i) {
        inFile = rowsInFile().count("ticked") == 1;
        if (!inFile) p.pumpFor(0.05);
    }
    EXPECT_TRUE(inFile);
    // Still running means the row was not written by a save on exit.
    EXPECT_TRUE(p.running());
}

TEST_F(Cli, AWriteReachesTheFileWhileTheScriptWaitsForItsNextLine) {
    ChildProcess p(game());
    ASSERT_TRUE(p.started());
    // No frames run after the write: the game sits waiting for the next line.
    p.write("set int waiting 1\ndump store\n");
    ASSERT_TRUE(p.waitForOutput("\"waiting\"", 60)) << p.err();
    bool inFile = false;
    // At least 5 s of polling: 100 rounds of 0.05 s, plus the time sqlite3 takes.
    for (int i = 0; i < 100 && !inFile; ++i) {
        inFile = rowsInFile().count("waiting") == 1;
        if (!inFile) p.pumpFor(0.05);
    }
    EXPECT_TRUE(inFile) << "the write sat in memory while the game waited";
    // End of input ends the script, so the game leaves by itself and the wait below succeeds
    // without a signal.
    p.closeInput();
    ASSERT_TRUE(p.wait(60));
}

TEST_F(Cli, ASceneChangeWritesTheSave) {
    ChildProcess p(game());
    ASSERT_TRUE(p.started());
    // The scene the game started in, from its own dump.
    p.write("dump scene\n");
    // The scene dump is one line, so a newline on stdout means the JSON before it has arrived
    // whole and can be parsed.
    ASSERT_TRUE(p.waitForOutput("\n", 60)) << p.err();
    const std::string firstLine = p.out().substr(0, p.out().find('\n'));
    const std::string scene = nlohmann::json::parse(firstLine).at("scene");
    p.write("set int beforeLoad 1\nload " + scene + "\ndump store\nwait 1000000\n");
    ASSERT_TRUE(p.waitForOutput("\"beforeLoad\"", 60)) << p.err();
    // Killed outright: only what the load wrote can be there.
    p.signal(SIGKILL);
    // wait() only tells that the process ended. exited() is not checked here, since a process
    // ended by SIGKILL did not exit by itself.
    ASSERT_TRUE(p.wait(60));
    EXPECT_EQ(rowsInFile().count("beforeLoad"), 1u);
}

TEST_F(Cli, ASecondInstanceOnTheSameSaveIsRefused) {
    ChildProcess first(game());
    ASSERT_TRUE(first.started());
    first.write("set int first 1\ndump store\nwait 1000000\n");
    // The first game must be up and holding the save before the second starts, or the two would
    // race for it and the wrong one could be refused.
    ASSERT_TRUE(first.waitForOutput("\"first\"", 60)) << first.err();

    // Had the second game been let in, its `quit` would end it with status 0, so status 3 can only
    // come from the refusal.
    auto second = runToEnd(game(), "set int second 1\nquit\n");
    ASSERT_TRUE(second.finished) << second.err;
    EXPECT_EQ(second.exitCode, 3);
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;

    first.signal(SIGTERM);
    ASSERT_TRUE(first.wait(60)) << first.err();
    const auto rows = rowsInFile();
    EXPECT_EQ(rows.count("first"), 1u);
    EXPECT_EQ(rows.count("second"), 0u);
}

TEST_F(Cli, ADamagedSaveIsMovedAsideAndTheGameStartsEmpty) {
    // 300 lines of 24 bytes make 7200 bytes of plain text, well past the 100 bytes where SQLite
    // expects its header, so the file is plainly not a database.
    std::string junk;
    for (int i = 0; i < 300; ++i) junk += "this is not a save file\n";
    std::ofstream(store, std::ios::binary) << junk;

    auto r = runToEnd(game(), "dump store\nset int fresh 1\nquit\n");
    ASSERT_TRUE(r.finished) << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("moved it to"), std::string::npos) << r.err;

    std::vector<fs::path> aside;
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // name is left open, and the new store.db and the log in the same directory do not match.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("store.db.corrupt-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), junk);  // kept as it was
    // The fresh save takes over the original path, so the next start finds it in the usual place.
    EXPECT_EQ(rowsInFile().at("fresh")["value"], 1);
}

TEST_F(Cli, HelpListsTheOptions) {
    auto r = runToEnd({ARCFLIP_BIN, "--help"}, "");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    for (const char* opt : {"--headless", "--store", "--seed", "--scene", "--script", "--fps", "--log", "--version"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

TEST_F(Cli, VersionPrintsTheName) {
    auto r = runToEnd({ARCFLIP_BIN, "--version"}, "");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    // The same prefix test as above: the name has to come first, and whatever version follows is
    // not pinned.
    EXPECT_EQ(r.out.rfind("arcflip ", 0), 0u) << r.out;
}

// A line whose output cannot be written fails the script there, with status 1.
struct UnwritableOutput {
    const char* line;
    const char* redirect;  // of the game's standard output, in the shell's words
    const char* says;
};

// GoogleTest finds this overload by the argument's namespace and uses it to show the case in its
// messages, in place of a dump of raw bytes.
void PrintTo(const UnwritableOutput& c, std::ostream* os) { *os << c.line << " " << c.redirect; }

class CliUnwritable : public Cli, public ::testing::WithParamInterface<UnwritableOutput> {};

TEST_P(CliUnwritable, FailsTheLineAndStopsTheScript) {
    // The shell sets up the broken output and reports the game's status as `rc=` on stderr,
    // because r.exitCode is the shell's own and stdout is the stream being broken. For `| true`
    // the echo sits inside the braces: after the pipeline, `$?` would be the status of `true`.
    std::string command;
    // Single quotes keep spaces in the paths from splitting an argument. This holds as long as no
    // argument contains a single quote itself.
    for (const auto& a : game()) command += "'" + a + "' ";
    const std::string redirect = GetParam().redirect;
    // The reader of a broken pipe is gone well before the game writes to it.
    if (redirect.starts_with("|"))
        command = "{ sleep 0.3; " + command + "; echo rc=$? >&2; } " + redirect;
    else
        command += redirect + "; echo rc=$? >&2";
    auto r = runToEnd({"/bin/sh", "-c", command}, std::string(GetParam().line) + "\nset int after 1\n");
    ASSERT_TRUE(r.finished) << r.err;
    // With a broken pipe this also shows that SIGPIPE did not end the game, for the shell would
    // then report 141, which is 128 + 13.
    EXPECT_NE(r.err.find("rc=1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    EXPECT_EQ(rowsInFile().count("after"), 0u) << "the script went on after the failed line";
}

// The first case leaves stdout intact and fails on the picture's own path. The others break stdout
// in three ways: a device that is always full, a closed descriptor, and a pipe whose reader has
// gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUnwritable,
    ::testing::Values(UnwritableOutput{"screenshot /dev/full", "", "screenshot: cannot write /dev/full: No space left"},
                      UnwritableOutput{"dump store", ">/dev/full", "dump: cannot write to the standard output"},
                      UnwritableOutput{"dump scene", ">&-", "dump: cannot write to the standard output"},
                      UnwritableOutput{"dump log", "| true", "dump: cannot write to the standard output"}));

// A picture is swapped in only whole: no half-written file is ever left beside it.
TEST_F(Cli, AScreenshotLeavesOnlyAWholePicture) {
    fs::create_directory(dir / "shots");
    fs::create_directory(dir / "shots" / "taken.png");  // a folder where the picture should go
    const std::string good = (dir / "shots" / "good.png").string();
    // The same picture is taken twice so that replacing an existing file is covered as well. The
    // third line then fails on the folder, which gives status 1.
    auto r = runToEnd(game(), "screenshot " + good + "\nscreenshot " + good + "\nscreenshot " +
                                  (dir / "shots" / "taken.png").string() + "\n");
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("taken.png: it is a folder"), std::string::npos) << r.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "shots")) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted first. The exact list then catches a
    // leftover temporary file as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"good.png", "taken.png"}));
    // A PNG file starts with the byte 0x89 followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(readFile(good).substr(1, 3), "PNG");
}

struct BadArgs {
    std::vector<std::string> args;
    const char* says;
};

void PrintTo(const BadArgs& c, std::ostream* os) {
    for (const auto& a : c.args) *os << a << ' ';
}

class CliBadArgs : public Cli, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(CliBadArgs, AreRefusedWithStatusTwo) {
    // Built by hand instead of with game(), which would always add `--script -`; here each case
    // brings the script option it needs.
    std::vector<std::string> argv{ARCFLIP_BIN, "--headless", "--store", store};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    auto r = runToEnd(argv, "quit\n");
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("arcflip: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    // A refusal speaks only on stderr, so a caller that reads a dump from stdout never gets an
    // error message mixed into it.
    EXPECT_EQ(r.out, "");
}

// The cases cover unknown and stray arguments, numbers out of range or with trailing letters
// (`12ab` must not pass as 12), an option without its value, and paths or scenes that do not
// exist. /dev/null is not a directory, so no log can be created below it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadArgs,
    ::testing::Values(BadArgs{{"--bogus"}, "--bogus"},
                      BadArgs{{"stray"}, "stray"},
                      BadArgs{{"--fps", "0"}, "--fps"},
                      BadArgs{{"--fps", "sixty"}, "--fps"},
                      BadArgs{{"--seed", "-1"}, "--seed"},
                      BadArgs{{"--seed", "12ab"}, "--seed"},
                      BadArgs{{"--scene"}, "--scene"},
                      BadArgs{{"--script", "/nonexistent/play.txt"}, "cannot read"},
                      BadArgs{{"--script", "/"}, "--script: / is a folder"},
                      BadArgs{{"--log", "/dev/null/arcflip.log", "--script", "-"}, "--log: cannot write /dev/null/arcflip.log"},
                      BadArgs{{"--scene", "no_such_scene", "--script", "-"}, "no_such_scene"},
                      BadArgs{{"--scene", "999", "--script", "-"}, "999"}));

// With no display SDL would settle on a driver that draws nowhere and the game would run
// unseen; only a driver asked for by name is taken.
TEST_F(Cli, WithoutADisplayAWindowedStartExitsWithFour) {
    // `env -u` removes the variables even on a desktop, so the outcome does not depend on where
    // the tests run. `--headless` is left out on purpose, as the windowed start is what is being
    // tried.
    auto r = runToEnd({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", ARCFLIP_BIN,
                       "--store", store, "--script", "-"},
                      "quit\n");
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.err.find("arcflip: no display to open a window on"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;

    // The offscreen driver's GL loads and unloads system libraries whose allocations the
    // leak checker of a sanitized build would count against the game.
    auto asked = runToEnd({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen",
                           "ASAN_OPTIONS=detect_leaks=0", ARCFLIP_BIN, "--store", store, "--script", "-"},
                          "quit\n");
    ASSERT_TRUE(asked.finished) << asked.err;
    EXPECT_EQ(asked.exitCode, 0) << "the driver asked for by name is used: " << asked.err;
}

}  // namespace
}  // namespace af
