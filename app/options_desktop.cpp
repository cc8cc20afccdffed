/*
 * Fills AppOptions from the command line with CLI11, in two passes. The first declares the options
 * and lets the library parse, which stores flags and plain strings straight into the result. The
 * second goes over what the library has not checked: numbers kept as text, empty names, and
 * options that exclude or need one another. Each way out sets status, and after a false return
 * options may be partly filled.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include "app/bot.h"

#include <charconv>
#include <ostream>

#ifndef ARCFLIP_VERSION
// Has to be a string literal, because set_version_flag below gets it joined to the text before it
// at compile time.
#define ARCFLIP_VERSION "0"
#endif

namespace af {

bool parseOptions(int argc, const char* const* argv, AppOptions& options, int& status, std::ostream& out,
                  std::ostream& err) {
    CLI::App app{"arcflip: a one-button arcade game.", "arcflip"};
    app.set_version_flag("--version", "arcflip " ARCFLIP_VERSION);
    app.add_flag("--headless", options.headless, "No window and no audio device; frames advance by exactly 1/fps s");
    app.add_option("--store", options.store,
                   "The save file (SQLite); \":memory:\" keeps nothing. Default: store.db in the user's data folder")
        ->type_name("PATH");
    // Numbers are taken as text and converted after the parse, so that the messages are this
    // program's own. CLI11 holds references to these locals, so they must live until parse() has
    // returned.
    std::string seed;
    app.add_option("--seed", seed, "Seed of the gameplay random stream (default: from the clock)")->type_name("N");
    app.add_option("--scene", options.scene, "The scene to start in (default: the first scene)")
        ->type_name("NAME|INDEX");
    app.add_option("--script", options.script, "Run a play script (\"-\": standard input), then exit")
        ->type_name("FILE|-");
    std::string fps;
    app.add_option("--fps", fps, "Frames per second of headless runs and play scripts (1 to 1000, default 60)")
        ->type_name("N");
    app.add_flag("--verbose", options.verbose,
                 "Also log what the sound back end says while it looks for a device");
    app.add_option("--log", options.log, "The log file (default: arcflip.log beside the store; none for :memory:)")
        ->type_name("FILE");
    app.add_option("--ad-key", options.adKey,
                   "The advertising network's application key, 48 lower-case hexadecimal digits "
                   "(default: $ARCFLIP_AD_KEY, else the example key); any other key switches ads off")
        ->type_name("KEY");
    std::string ads = "on";
    app.add_option("--ads", ads, "Advertisements on or off")->type_name("on|off")->check(CLI::IsMember({"on", "off"}));
    app.add_option("--services", options.services,
                   "The game services: the URL of an arcflip-server (default: $ARCFLIP_SERVICES), or the local "
                   "client: online, offline (sign-in fails) or cancel (sign-in is cancelled)")
        ->type_name("URL|online|offline|cancel")
        ->check([](const std::string& v) -> std::string {
            // A CLI11 check answers with an empty string to accept the value and with the error
            // text to refuse it.
            if (v == "online" || v == "offline" || v == "cancel" || servicesUrl(v)) return {};
            return "not online, offline, cancel or an http:// or https:// URL: " + v;
        });
    app.add_option("--verify", options.verify,
                   "Re-simulate a recorded run headless, as fast as the machine allows, on an in-memory store; "
                   "prints one JSON line; exit 0 when every state hash matches, 1 on a mismatch, 2 for an "
                   "unreadable file, 3 for another game version")
        ->type_name("FILE");
    app.add_option("--replay", options.replay,
                   "Play a recorded run with its screens and sound (headless with --headless) on an in-memory "
                   "store; any key ends it")
        ->type_name("FILE");
    app.add_flag("--attract", options.attract,
                 "The attract mode (the best recorded run played after 20 s without input on the launch screen "
                 "or the map) in a play script too; a window always has it");
    app.add_flag("--any-version", options.anyVersion,
                 "With --verify or --replay: try a recording of another game version instead of refusing it");
    app.add_option("--bot", options.bot,
                   "A bot plays the runs, pressing as a player would: random taps, or reactive:SECONDS, "
                   "a player who sees the corridor and presses after that reaction time")
        ->type_name("random|reactive:SECONDS");
    std::string botRuns, botLimit;
    app.add_option("--bot-runs", botRuns, "Headless without a script: runs the bot plays, then the game quits (default 1)")
        ->type_name("N");
    app.add_option("--bot-limit", botLimit, "Seconds of play after which a bot's run is written as lasted (default: none)")
        ->type_name("SECONDS");
    // app.exit() below calls this for the text of an error; help and version output do not pass
    // through it.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("arcflip: ") + e.what() + "\nRun with --help for more information.\n";
    });

    // Returns false so that a failed check can end the function in a single return bad(...).
    auto bad = [&](const std::string& why) {
        err << "arcflip: " << why << "\nRun with --help for more information.\n";
        status = 2;
        return false;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive as exceptions too, with exit code 0 and their text sent to
        // out. CLI11's other codes differ by kind of error and are all turned into 2.
        const int code = app.exit(e, out, err);
        status = code == 0 ? 0 : 2;
        return false;
    }
    // count() tells an option that was given from one left out, so --seed with an empty value is
    // refused instead of taken as no seed.
    if (app.count("--seed")) {
        options.seed = parseSeed(seed);
        if (!options.seed) return bad(badSeed(seed));
    }
    // The IsMember check leaves only on and off here.
    options.ads = ads == "on";
    if (app.count("--fps")) {
        int n = 0;
        const auto* end = fps.data() + fps.size();
        auto [p, ec] = std::from_chars(fps.data(), end, n);
        // This catches empty text, abc and 60x. A number too large for int has ec set to
        // result_out_of_range with p at the end, so 99999999999 goes on to the range message
        // below, as 0 does.
        if (fps.empty() || ec == std::errc::invalid_argument || p != end)
            return bad("--fps: not a whole number of frames per second: " + fps);
        if (ec != std::errc() || n < 1 || n > 1000) return bad("--fps: from 1 to 1000 frames per second, not " + fps);
        options.fps = n;
    }
    if (app.count("--bot")) {
        BotKind kind;
        std::string why;
        // Parsed only to check the spelling; kind is dropped, and options.bot goes on as text.
        if (!parseBotKind(options.bot, kind, why)) return bad("--bot: " + why);
    }
    if (app.count("--bot-runs")) {
        const auto* end = botRuns.data() + botRuns.size();
        auto [p, ec] = std::from_chars(botRuns.data(), end, options.botRuns);
        // 3x, 0 and a number too large for int are all refused with the one message.
        if (botRuns.empty() || ec != std::errc() || p != end || options.botRuns < 1)
            return bad("--bot-runs: a whole number of runs from 1, not " + botRuns);
    }
    if (app.count("--bot-limit")) {
        const auto* end = botLimit.data() + botLimit.size();
        auto [p, ec] = std::from_chars(botLimit.data(), end, options.botLimit);
        // Written as not above 0, since from_chars also reads nan, and a test for nan <= 0 would
        // be false and let it through.
        if (botLimit.empty() || ec != std::errc() || p != end || !(options.botLimit > 0))
            return bad("--bot-limit: seconds above 0, not " + botLimit);
    }
    if ((app.count("--bot-runs") || app.count("--bot-limit")) && options.bot.empty())
        return bad("--bot-runs and --bot-limit need --bot");
    // In AppOptions an empty string stands for the default, so an empty value given here would
    // otherwise pass unnoticed as the option left out.
    if (app.count("--store") && options.store.empty()) return bad("--store: the path is empty");
    if (app.count("--scene") && options.scene.empty()) return bad("--scene: the name is empty");
    if (app.count("--script") && options.script.empty()) return bad("--script: the file name is empty");
    if (app.count("--log") && options.log.empty()) return bad("--log: the file name is empty");
    if (app.count("--verify") && options.verify.empty()) return bad("--verify: the file name is empty");
    if (app.count("--replay") && options.replay.empty()) return bad("--replay: the file name is empty");
    if (!options.verify.empty() && !options.replay.empty()) return bad("--verify and --replay: one at a time");
    status = 0;
    return true;
}

}  // namespace af
