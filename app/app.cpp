#include "app/app.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/bot.h"
#include "app/attract.h"
#include "app/options.h"
#include "app/page_probe.h"
#include "app/providers.h"
#include "app/replays.h"
#include "app/script.h"
#include "app/stdin_lines.h"
#include "platform/audio/audio_system.h"
#include "platform/core/frame_pacer.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/text.h"
#include "platform/folders.h"
#include "platform/main_loop.h"
#include "platform/replay/replayer.h"
#include "platform/render/layout_check.h"
#include "platform/render/renderer.h"
#include "platform/render/save_notice.h"
#include "platform/runtime.h"
#include "platform/store/store.h"
#include "state/keys.h"
#include "scenes/scenes.h"

#ifndef ARCFLIP_VERSION
#define ARCFLIP_VERSION "0"
#endif

namespace af {

namespace {

constexpr int kScriptFailed = 1;
constexpr int kBadArguments = 2;
constexpr int kStoreRefused = 3;
constexpr int kNoWindow = 4;
constexpr int kSaveFailed = 5;
// How long the exit keeps retrying a save that the disk refuses (full for a moment).
constexpr double kExitSaveSeconds = 3.0;

// Script frames are 1/fps long; with a window they are also paced to real time so that
// what a script shows on screen runs at the speed a player sees.
class AppHost final : public ScriptHost {
public:
    AppHost(Runtime& rt, int fps, Bot* bot, AttractMode* attract)
        : rt_(rt), step_(1.0f / static_cast<float>(fps)), bot_(bot), attract_(attract) {}
    Engine& engine() override { return rt_.engine(); }
    Store& store() override { return rt_.store(); }
    float frameSeconds() const override { return step_; }
    bool screenshot(const std::string& path, std::string& error) override { return rt_.screenshot(path, error); }
    bool layoutFaults(std::vector<std::string>& faults, std::string& error) override {
        Renderer* r = rt_.picture(error);
        if (!r) return false;
        faults = af::layoutFaults(r->uiPieces());
        return true;
    }
    bool frame() override { return frameOf(step_); }
    bool frameOf(float seconds) override {
        if (ending()) return false;
        if (!rt_.headless()) {
            const double now = Runtime::realSeconds();
            if (next_ == 0 || now > next_ + 0.25) next_ = now;  // first frame, or fell behind
            next_ += seconds;
        }
        if (attract_) seconds = attract_->beforeFrame(seconds);
        // A replay's input is the recording's alone.
        if (bot_ && !Replayer::current()) bot_->beforeFrame(rt_.engine(), rt_.store(), seconds);
        rt_.frame(seconds);
        if (attract_) attract_->afterFrame(seconds);
        if (!rt_.headless()) Runtime::sleepUntil(next_);
        return !ending();
    }

private:
    bool ending() const { return stopSignal() != 0 || rt_.engine().quitRequested(); }
    Runtime& rt_;
    float step_;
    Bot* bot_;
    AttractMode* attract_;
    double next_ = 0;
};

// With a bot, the game ends once it has played its runs.
void runHeadless(Runtime& rt, int fps, Bot* bot) {
    const float step = 1.0f / static_cast<float>(fps);
    Engine& engine = rt.engine();
    while (!engine.quitRequested() && stopSignal() == 0) {
        if (bot) {
            if (bot->done()) break;
            bot->beforeFrame(engine, rt.store(), step);
        }
        rt.frame(step);
    }
}

// The window opens where the player left it (the browser's page places its own).
void restoreWindow(Runtime& rt) {
#ifndef __EMSCRIPTEN__
    Renderer* r = rt.renderer();
    const Store& s = rt.store();
    if (!r || s.get(keys::kWindowW) <= 0) return;
    r->placeWindow({s.get(keys::kWindowX), s.get(keys::kWindowY), s.get(keys::kWindowW), s.get(keys::kWindowH),
                    s.get(keys::kWindowFull) != 0});
#else
    (void)rt;
#endif
}

void rememberWindow(Runtime& rt) {
#ifndef __EMSCRIPTEN__
    Renderer* r = rt.renderer();
    if (!r || rt.headless()) return;
    const Renderer::Placement p = r->windowPlacement();
    if (p.w <= 0 || p.h <= 0) return;
    Store& s = rt.store();
    s.set(keys::kWindowX, p.x);
    s.set(keys::kWindowY, p.y);
    s.set(keys::kWindowW, p.w);
    s.set(keys::kWindowH, p.h);
    s.set(keys::kWindowFull, p.fullscreen ? 1 : 0);
#else
    (void)rt;
#endif
}

// The end of every run: the save written, a stop signal reported, the runtime gone.
int finishRun(std::unique_ptr<Runtime>& rt, std::unique_ptr<Providers>& providers,
              std::unique_ptr<RunRecords>& records, int rc) {
    records->stop();
    rememberWindow(*rt);
    const bool saved = rt->store().flushPatiently(kExitSaveSeconds);
    if (const int sig = stopSignal()) {
        Log::write(std::string("arcflip: stopped by signal ") + std::to_string(sig) +
                   (saved ? "; the save is written" : "; the save could not be written (" + rt->store().problem() + ")"));
        rc = 128 + sig;
    } else if (!saved) {
        Log::write(rt->store().lastChangesUnconfirmed()
                       ? "arcflip: the last changes to " + rt->store().path() + " could not be confirmed on the disk"
                       : "arcflip: the last changes could not be saved to " + rt->store().path() + " (" +
                             rt->store().problem() + ")");
        if (rc == 0) rc = kSaveFailed;
    }
    records.reset();
    providers.reset();
    rt.reset();
    Log::closeFile();
    return rc;
}

// In the browser the loop outlives runApp, so it owns the runtime and ends the run itself.
int runWindow(std::unique_ptr<Runtime> owned, std::unique_ptr<Providers> providers,
              std::unique_ptr<RunRecords> records, int fps, std::unique_ptr<Bot> bot) {
    struct Run {
        std::unique_ptr<Runtime> rt;
        std::unique_ptr<Providers> providers;
        std::unique_ptr<RunRecords> records;
        std::unique_ptr<Bot> bot;
        double last = 0;
        float dt = 0;
        int refresh = 60;
        long long turns = 0;
        int rc = 0;
        FramePacer pacer{1.0 / 60};
    };
    auto run = std::make_shared<Run>();
    run->rt = std::move(owned);
    run->providers = std::move(providers);
    run->records = std::move(records);
    run->bot = std::move(bot);
    run->dt = 1.0f / static_cast<float>(fps);
    run->refresh = run->rt->displayRefreshRate();
    {
        const int cap = run->rt->engine().time().targetFrameRate;
        run->pacer = FramePacer(1.0 / (cap > 0 ? std::min(cap, run->refresh) : run->refresh));
    }
    auto ending = [](Engine& engine) { return engine.quitRequested() || stopSignal() != 0; };
    runMainLoop(
        [run, ending] {
            Engine& engine = run->rt->engine();
            if (ending(engine)) return LoopTurn{false, 0};
            // Each frame lasts as long as the turn before it took, the first 1/fps, in
            // whole display frames (see FramePacer).
            const double now = loopSeconds();
            if (run->turns++ > 0) run->dt = run->pacer.next(now - run->last);
            run->last = now;
            AttractMode& attract = run->records->attract(*run->rt);
            const float dt = attract.beforeFrame(run->dt);
            if (run->bot && !attract.playing()) run->bot->beforeFrame(engine, run->rt->store(), dt);
            run->rt->frame(dt);
            attract.afterFrame(dt);
            double cap = engine.time().targetFrameRate;
            // Some drivers (virtual displays among them) ignore vertical sync; a little
            // above the refresh rate keeps such a loop from spinning without ever delaying
            // a frame that vsync does pace.
            if (cap <= 0 && engine.time().vsync) cap = run->refresh * 1.05;
            return LoopTurn{!ending(engine), cap};
        },
        [run] {
            run->rc = finishRun(run->rt, run->providers, run->records, 0);
        });
    // The browser's loop has only begun; the page goes on running it.
    return mainLoopBlocks() ? run->rc : 0;
}

// Empty when the user has no folder of their own: a save in a shared place (the current
// folder) could be another account's, so the game asks for --store instead.
std::string defaultStorePath() {
    const std::string folder = userDataFolder();
    return folder.empty() ? std::string() : folder + "store.db";
}

std::string defaultLogPath(const std::string& storePath) {
    if (storePath == ":memory:") return {};
    const std::filesystem::path dir = std::filesystem::path(storePath).parent_path();
    return (dir / "arcflip.log").string();
}

// The scene the command line names (or the first one); false when there is none such.
bool resolveScene(Engine& engine, const std::string& asked, std::string& name) {
    name = asked.empty() ? std::string(firstScene()) : asked;
    if (allDigits(name)) {
        int index = 0;
        try {
            index = std::stoi(name);
        } catch (...) {
            return false;
        }
        return engine.sceneNameOf(index, name);
    }
    return engine.hasScene(name);
}

// A standard stream closed at start would hand its number to the next file opened (the
// log, the save), and output meant for it would land there. A read-only /dev/null holds
// the place, so writes to it fail as they should.
void holdClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

// The log the player named must be kept: one that cannot be opened stops the start.
bool openLog(const std::string& path) {
    std::FILE* probe = std::fopen(path.c_str(), "a");
    if (!probe) {
        std::cerr << "arcflip: --log: cannot write " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    std::fclose(probe);
    return Log::openFile(path);
}

}  // namespace

int runApp(int argc, char** argv) {
    holdClosedStandardStreams();
    AppOptions opt;
    int status = 0;
    if (!parseOptions(argc, argv, opt, status, std::cout, std::cerr)) return status;
    // A recording is played on an in-memory store of its own: no save, no log beside one.
    if (!opt.verify.empty()) return verifyRecording(opt, std::cout);
    if (!opt.replay.empty()) return replayRecording(opt, std::cout);

    std::ifstream scriptFile;
    if (!opt.script.empty() && opt.script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(opt.script, ec)) {
            std::cerr << "arcflip: --script: " << opt.script << " is a folder, not a play script\n";
            return kBadArguments;
        }
        scriptFile.open(opt.script);
        if (!scriptFile) {
            std::cerr << "arcflip: --script: cannot read " << opt.script << "\n";
            return kBadArguments;
        }
    }

    const std::string storePath = opt.store.empty() ? defaultStorePath() : opt.store;
    if (storePath.empty()) {
        Log::write("arcflip: no per-user data folder for the save; name one with --store PATH");
        return kStoreRefused;
    }
    const std::string logPath = opt.log.empty() ? defaultLogPath(storePath) : opt.log;
    // Before the store opens, so that what it says about a damaged save is in the file.
    if (!opt.log.empty()) {
        if (!openLog(logPath)) return kBadArguments;
    } else if (!logPath.empty()) {
        Log::openFile(logPath);
    }
    installStopSignals();

    AudioSystem::showBackendMessages(opt.verbose);
    Runtime::Options ro;
    ro.headless = opt.headless;
    ro.storePath = storePath;
    std::string error;
    Runtime::Failure failure;
    std::unique_ptr<Runtime> rt = Runtime::create(ro, error, failure);
    if (!rt) {
        Log::write("arcflip: " + error);
        Log::closeFile();
        return failure == Runtime::Failure::Store ? kStoreRefused : kNoWindow;
    }
    Engine& engine = rt->engine();
    restoreWindow(*rt);
    if (opt.seed) {
        engine.random().reseed(*opt.seed);
        engine.visualRandom().reseed(visualSeed(*opt.seed));
    }

    auto providers = std::make_unique<Providers>(engine, opt, storePath, [](std::int64_t score, const std::string& board) {
        if (RunRecorder* r = RunRecorder::current()) r->noteScore(score, board);
    });
    rt->saveNotice().english = [] { return prefs().get(keys::kLang) != keys::kRussian; };
    auto records = std::make_unique<RunRecords>(engine, rt->store(), storePath);
    registerScenes(engine);
    std::string scene;
    if (!resolveScene(engine, opt.scene, scene)) {
        Log::write("arcflip: --scene: no scene named or numbered '" + scene + "'");
        return kBadArguments;
    }
    Log::write(std::string("arcflip ") + ARCFLIP_VERSION + (opt.headless ? " headless" : "") + ", save " +
               storePath + ", scene " + scene);
    // Only the launch screen gives "lang" its first value; a start straight into another
    // scene would otherwise read it empty, which half the screens take for Russian and the
    // rest for English.
    if (scene != firstScene() && prefs().get(keys::kLang).empty()) prefs().set(keys::kLang, keys::kEnglish);
    engine.loadScene(scene);

    std::unique_ptr<Bot> bot;
    if (!opt.bot.empty()) {
        BotKind kind;
        std::string why;
        parseBotKind(opt.bot, kind, why);
        bot = std::make_unique<Bot>(kind, opt.seed.value_or(0), std::cout);
        bot->setLimit(opt.botLimit);
        // Alone it plays its runs and ends the game; in a window it goes from run to run;
        // beside a script it plays the runs and leaves the end panel to the script.
        const bool alone = opt.script.empty() && opt.headless;
        bot->setRuns(alone ? opt.botRuns : 0);
        bot->setRestart(alone ? opt.botRuns > 1 : opt.script.empty());
    }

    if (opt.script.empty() && !opt.headless) {
        exposeToPage(engine);
        return runWindow(std::move(rt), std::move(providers), std::move(records), opt.fps, std::move(bot));
    }

    int rc = 0;
    if (!opt.script.empty()) {
        AppHost host(*rt, opt.fps, bot.get(), opt.attract ? &records->attract(*rt) : nullptr);
        PlayScript script(host, std::cout);
        StdinLines stdinLines([&rt] { rt->flush(); });
        std::istream stdinStream(&stdinLines);
        std::istream& in = opt.script == "-" ? stdinStream : static_cast<std::istream&>(scriptFile);
        if (script.run(in) == PlayScript::Outcome::Failed) {
            Log::write(script.failure());
            rc = kScriptFailed;
        }
    } else {
        runHeadless(*rt, opt.fps, bot.get());
    }
    return finishRun(rt, providers, records, rc);
}

}  // namespace af
