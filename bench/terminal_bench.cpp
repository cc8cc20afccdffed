// The terminal's figures: a frame of the map with the terminal open and 10,000 lines of
// output against the same frame with an empty output, through the window and on the
// headless canvas, and loading the map at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/animation.h"
#include "bench/bench_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_input.h"
#include "platform/store/store.h"
#include "run/process_values.h"
#include "scenes/scenes.h"
#include "terminal/console.h"

namespace af {
namespace {

using Clock = std::chrono::steady_clock;

// Makes a fresh in-memory store the current one for the length of a benchmark. It must be declared
// before the Engine: locals are destroyed in reverse order, so the engine goes while the store is
// still current.
struct Session {
    Session() {
        Log::setEcho(false);
        resetProcessValues();
        std::string error;
        store = Store::open(":memory:", error);
        Store::setCurrent(store.get());
        store->setString("lang", "ENG");
        store->setInt("FpsLock", 999);
    }
    ~Session() {
        // The members are destroyed after this body, so the current pointer is cleared before the
        // store it points to is gone.
        Store::setCurrent(nullptr);
        resetProcessValues();
    }
    std::unique_ptr<Store> store;
};

void consoleFrame(benchmark::State& state, bool headless) {
    Session session;
    Engine engine;
    auto [renderer, window] = benchRenderer(engine, state, headless);
    if (!renderer) return;
    AnimationSystem animation(engine);
    UiInput ui(engine);
    registerScenes(engine);
    engine.loadScene("MainMenu");
    engine.find("TerminalButton")->get<Button>()->click();
    ConsoleScript* console = engine.findOfType<ConsoleScript>();
    if (!console) {
        state.SkipWithError("no terminal on the map");
        return;
    }
    for (long i = 0; i < state.range(0); ++i)
        console->ConsolePrint("line " + std::to_string(i) + ": Remaining files at branches: S1 S2 A1");
    auto step = [&] {
        engine.frame(1.0f / 60);
        if (!window) renderer->draw();
    };
    for (int i = 0; i < 30; ++i) step();
    double ms = 0;
    long long frames = 0;
    const long long drawnBefore = renderer->stats().framesDrawn;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        step();
        ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ++frames;
    }
    state.counters["frame_ms"] = frames ? ms / static_cast<double>(frames) : 0;
    // A still terminal is not drawn again; the caret's blink is what still draws.
    state.counters["drawn_per_100"] =
        frames ? 100.0 * static_cast<double>(renderer->stats().framesDrawn - drawnBefore) / static_cast<double>(frames) : 0;
}
void BM_ConsoleFrame(benchmark::State& state) { consoleFrame(state, false); }
void BM_ConsoleFrameHeadless(benchmark::State& state) { consoleFrame(state, true); }
// 20 lines fill the screen: against them the 10,000 show what the history itself costs.
// A still terminal is drawn again only when the caret blinks, twice a second: 30 s of
// frames hold enough of those to make a steady figure.
// The first through the window when there is a display, the second on the software canvas.
BENCHMARK(BM_ConsoleFrame)->Arg(0)->Arg(20)->Arg(10000)->Iterations(1800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsoleFrameHeadless)->Arg(0)->Arg(20)->Arg(10000)->Iterations(1800)->Unit(benchmark::kMillisecond);

// Loads the same scene over and over in one engine and reports the mean time of loadScene() alone;
// the frame between two loads is run with the timer paused.
void BM_MenuLoad(benchmark::State& state) {
    Session session;
    Engine engine;
    AnimationSystem animation(engine);
    UiInput ui(engine);
    registerScenes(engine);
    double ms = 0;
    long long loads = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!engine.loadScene("MainMenu")) {
            state.SkipWithError("no map");
            return;
        }
        ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ++loads;
        state.PauseTiming();
        engine.frame(1.0f / 60);  // its first frame, and the old scene's objects removed at the next load
        state.ResumeTiming();
    }
    state.counters["menu_load_ms"] = loads ? ms / static_cast<double>(loads) : 0;
    // Counted after the last load and its frame, to read the load time against the size of the
    // scene.
    state.counters["objects"] = static_cast<double>(engine.objects().size());
}
BENCHMARK(BM_MenuLoad)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace af
