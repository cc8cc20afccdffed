// Runs played by the reactive bot over several arcs, each recorded, then every recording
// verified by re-simulation, headless on one core: game seconds verified per second of the
// verifying thread's CPU time (setting up each replay included; CPU time, so that the load
// other programs put on a shared machine does not count), and the bytes a minute of play
// takes.
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/headless_game.h"
#include "app/bot.h"
#include "app/options.h"
#include "app/providers.h"
#include "app/replays.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/replay/replayer.h"
#include "platform/runtime.h"
#include "run/process_values.h"
#include "scenes/scenes.h"

namespace {

constexpr float kFrame = 1.0f / 60;

double threadSeconds() {
    timespec t{};
    // This clock counts only the calling thread's CPU time, so a difference of two readings means
    // something only when both are taken on the same thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}


// Recordings of `runs` bot runs in each arc.
std::vector<af::FinishedRun> playRuns(int runs) {
    std::vector<af::FinishedRun> out;
    static std::ostringstream botLines;
    // The count starts again at 1 on every call and goes up once per arc, so arc_TEMP0 gets 1 and
    // A1 gets 6; within an arc the engine's random and the bot share the same number.
    std::uint64_t seed = 1;
    for (const char* arc : {"arc_TEMP0", "S", "S1", "S2", "A", "A1"}) {
        auto rt = af::bench::headlessGame();
        af::Engine& engine = rt->engine();
        engine.random().reseed(seed);
        af::AppOptions options;
        options.services = "offline";
        options.ads = false;
        af::Providers providers(engine, options, ":memory:", [](std::int64_t score, const std::string& board) {
            // The recorder is looked up when a score arrives, not when the callback is made, and a
            // score that comes while none is current is dropped.
            if (af::RunRecorder* r = af::RunRecorder::current()) r->noteScore(score, board);
        });
        af::RunRecords records(engine, rt->store(), ":memory:");
        records.recorder().onFinished([&](const af::FinishedRun& run) { out.push_back(run); });
        af::BotKind kind;
        std::string why;
        af::parseBotKind("reactive:0.25", kind, why);
        af::Bot bot(kind, seed++, botLines);
        bot.setRuns(runs);
        bot.setRestart(true);
        bot.setLimit(120);
        af::registerScenes(engine);
        engine.loadScene(arc);
        // The second condition ends an arc whose bot never finishes, after an hour of game time,
        // about 216,000 frames.
        while (!bot.done() && engine.time().time < 3600) {
            // The bot acts before the frame is stepped, so what it does can take effect in that
            // same frame.
            bot.beforeFrame(engine, rt->store(), kFrame);
            rt->frame(kFrame);
        }
        records.stop();
    }
    return out;
}

void BM_ReplayVerify(benchmark::State& state) {
    af::Log::setEcho(false);
    // Despite their names, wall and frameWall add up thread CPU seconds, while seconds and played
    // are game time.
    double seconds = 0, wall = 0, frameWall = 0, bytes = 0, played = 0;
    long long mismatches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<af::FinishedRun> runs = playRuns(4);
        state.ResumeTiming();
        for (const auto& run : runs) {
            bytes += static_cast<double>(run.bytes.size());
            played += run.recording.seconds();
            const double begin = threadSeconds();
            af::Recording rec;
            std::string error;
            af::decodeRecording(run.bytes, rec, error);
            // Each recording gets a game of its own, so nothing left in one engine or store
            // carries over into the next replay.
            auto rt = af::bench::headlessGame();
            af::Engine& engine = rt->engine();
            af::AppOptions options;
            options.services = "offline";
            options.ads = false;
            af::Replayer replayer(engine, rt->store(), rec, af::runFlags());
            af::Providers providers(engine, options, ":memory:");
            af::registerScenes(engine);
            replayer.begin();
            // A second reading splits the cost: frameWall covers the frame loop alone, wall also
            // the decoding, the setup and finish().
            const double frames = threadSeconds();
            float dt = 0;
            while (replayer.nextFrame(dt)) rt->frame(dt);
            frameWall += threadSeconds() - frames;
            replayer.finish();
            // Read while rt is still alive, so tearing the game down is not counted.
            wall += threadSeconds() - begin;
            seconds += rec.seconds();
            if (replayer.mismatched()) ++mismatches;
        }
    }
    state.counters["verify_speed_x"] = wall > 0 ? seconds / wall : 0;
    // For example, 30,000 bytes over 120 s of play give 15,000 a minute.
    state.counters["replay_bytes_per_min"] = played > 0 ? bytes / played * 60 : 0;
    state.counters["verify_frames_speed_x"] = frameWall > 0 ? seconds / frameWall : 0;
    state.counters["replay_mismatches"] = static_cast<double>(mismatches);
    state.counters["replay_minutes"] = played / 60;
}
BENCHMARK(BM_ReplayVerify)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
