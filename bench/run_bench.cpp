// Ten minutes of game time in the run scene, and the boss arc's sequence, headless on one
// core, the avatar kept alive.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/headless_game.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/runtime.h"
#include "run/run_controller.h"
#include "run/avatar.h"
#include "run/process_values.h"
#include "scenes/scenes.h"

namespace {

// The run is played twice: once as it is, for its speed, and once timing each fixed step,
// as reading the clock twice a step is itself some of a fast run's time.
void BM_RunScene(benchmark::State& state) {
    af::Log::setEcho(false);
    constexpr double kGameSeconds = 600;
    constexpr float kFrame = 1.0f / 60;
    double simulated = 0, wall = 0, stepSeconds = 0;
    long long steps = 0;
    std::size_t objects = 0;
    for (auto _ : state) {
        for (const bool profiling : {false, true}) {
            state.PauseTiming();
            auto rt = af::bench::headlessGame("arc_TEMP0");
            af::Engine& engine = rt->engine();
            af::player2::godMode = true;
            rt->frame(kFrame);
            engine.findOfType<af::Main>()->OnClickDown();
            engine.setProfiling(profiling);
            state.ResumeTiming();

            const auto begin = std::chrono::steady_clock::now();
            while (engine.time().time < kGameSeconds) rt->frame(kFrame);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

            state.PauseTiming();
            if (profiling) {
                steps += engine.stats().fixedSteps;
                stepSeconds += engine.stats().fixedStepSeconds;
            } else {
                wall += seconds;
                simulated += engine.time().time;
                objects = engine.objects().size();
            }
            rt.reset();
            state.ResumeTiming();
        }
    }
    state.counters["run_speed_x"] = simulated / wall;
    state.counters["fixed_step_us"] = steps ? stepSeconds / static_cast<double>(steps) * 1e6 : 0;
    state.counters["live_objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_RunScene)->Iterations(1)->Unit(benchmark::kMillisecond);

// The boss arc's 100-second sequence, headless, the avatar kept alive and tapping about
// once a second, as `god on` and a script would play it.
void BM_BossRun(benchmark::State& state) {
    af::Log::setEcho(false);
    constexpr double kGameSeconds = 100;
    constexpr float kFrame = 1.0f / 60;
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = af::bench::headlessGame("A11");
        af::Engine& engine = rt->engine();
        rt->frame(kFrame);
        state.ResumeTiming();

        const auto begin = std::chrono::steady_clock::now();
        long long frame = 0;
        while (engine.time().time < kGameSeconds) {
            af::player2::godMode = true;
            if (frame++ % 60 == 0)
                if (af::Main* run = engine.findOfType<af::Main>()) run->OnClickDown();
            rt->frame(kFrame);
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

        state.PauseTiming();
        simulated += engine.time().time;
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["boss_run_speed_x"] = simulated / wall;
}
BENCHMARK(BM_BossRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
