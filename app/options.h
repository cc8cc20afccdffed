#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace af {

// What the command line asks for.
struct AppOptions {
    bool headless = false;
    std::string store;   // empty: store.db in the user's data folder; ":memory:" keeps nothing
    std::optional<std::uint64_t> seed;
    std::string scene;   // name or build index; empty: the first scene
    std::string script;  // empty: none; "-": standard input
    int fps = 60;
    std::string log;     // empty: arcflip.log beside the store
    // The advertising network's application key; empty: ARCFLIP_AD_KEY, else the example key.
    std::string adKey;
    bool ads = true;                  // --ads off: nothing is ever ready
    // online, offline (sign-in fails) or cancel (cancelled): the local client; a URL: the server's.
    std::string services = "online";
    std::string verify;               // --verify FILE: re-simulate a recording and exit
    std::string replay;               // --replay FILE: play a recording and exit
    bool anyVersion = false;
    bool attract = false;             // --attract: the attract mode in a script too (always in a window)          // --any-version: try a recording of another game version
    std::string bot;                  // empty: nobody; random or reactive:SECONDS plays the runs
    int botRuns = 1;                  // headless without a script: runs the bot plays, then quits
    float botLimit = 0;               // seconds a bot's run may last; 0: no end but the run's own
    bool verbose = false;             // the device back ends' own messages in the log too
};

// An http:// or https:// URL: the online client's server.
bool servicesUrl(const std::string& v);

// A seed as --seed takes it: a whole number in 64 bits; nothing else.
std::optional<std::uint64_t> parseSeed(const std::string& text);
// Why `text` is not a seed, as the command line says it.
std::string badSeed(const std::string& text);

// Parses the command line. True to go on; false with `status` set when the process is
// to end at once: 0 after --help or --version (printed to `out`), 2 for a bad argument
// (the reason printed to `err`).
bool parseOptions(int argc, const char* const* argv, AppOptions& options, int& status, std::ostream& out,
                  std::ostream& err);

}  // namespace af
