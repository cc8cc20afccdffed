// Play feel as a player sees it: frames in which the avatar is drawn where it was a frame
// before while it flies, at the refresh rates of common displays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/headless_game.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/body.h"
#include "platform/render/renderer.h"
#include "platform/runtime.h"
#include "platform/store/store.h"
#include "run/run_controller.h"
#include "run/avatar.h"
#include "run/process_values.h"
#include "scenes/scenes.h"

namespace {

// 1,000 frames of a run at `fps`, turned about twice a second; a frame counts as still
// when the avatar's body moves and its drawn place is the one of the frame before.
void BM_StillFrames(benchmark::State& state) {
    af::Log::setEcho(false);
    const int fps = static_cast<int>(state.range(0));
    const float frame = 1.0f / static_cast<float>(fps);
    constexpr int kFrames = 1000;
    long long still = 0, counted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = af::bench::headlessGame("arc_TEMP0", 1);
        af::Engine& engine = rt->engine();
        std::string error;
        // Drawing is not needed for the drawn place; the renderer follows the steps all the same.
        auto renderer = af::Renderer::create(engine, {true, false, "bench"}, error);
        af::player2::godMode = true;
        for (int i = 0; i < fps / 2; ++i) rt->frame(frame);  // half a second of the hint
        af::Main* run = engine.findOfType<af::Main>();
        af::SceneObject* avatar = run ? run->player.get() : nullptr;
        if (!renderer || !avatar) {
            state.SkipWithError(renderer ? "no avatar in the run scene" : error.c_str());
            return;
        }
        run->OnClickDown();
        rt->frame(frame);
        state.ResumeTiming();

        af::Vec3 last = renderer->drawnPosition(*avatar);
        for (int i = 0; i < kFrames; ++i) {
            if (i % (fps / 2) == 0) run->OnClickDown();
            if (i % (fps / 2) == 3) run->OnClickUp();
            rt->frame(frame);
            const af::Vec3 drawn = renderer->drawnPosition(*avatar);
            const af::Body* body = run->rb.get();
            if (body && body->velocity() != af::Vec2{0, 0}) {
                ++counted;
                if (drawn.x == last.x && drawn.y == last.y) ++still;
            }
            last = drawn;
        }

        state.PauseTiming();
        renderer.reset();
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["still_frames_per_1000"] = counted ? 1000.0 * static_cast<double>(still) / static_cast<double>(counted) : -1;
}
BENCHMARK(BM_StillFrames)->Arg(60)->Arg(120)->Arg(144)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the one button on the end panel, once it takes input, to the next run's first
// frame: frames last 1/60 s, or longer when one takes longer (a scene load), as a paced
// window shows them. The mean of three losses.
void BM_PressToRun(benchmark::State& state) {
    af::Log::setEcho(false);
    constexpr float kFrame = 1.0f / 60;
    double total = 0;
    int restarts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = af::bench::headlessGame("arc_TEMP0", 2);
        af::Engine& engine = rt->engine();
        af::player2::godMode = false;
        rt->store().setInt("tryCount", 1);  // no interstitial in the way
        for (int loss = 0; loss < 3; ++loss) {
            for (int i = 0; i < 30; ++i) rt->frame(kFrame);
            af::Main* run = engine.findOfType<af::Main>();
            if (!run) break;
            run->OnClickDown();
            for (int i = 0; i < 60 * 600 && !run->GO; ++i) rt->frame(kFrame);
            if (!run->GO) break;
            const af::Ref<af::Main> lost(run);
            for (int i = 0; i < 60; ++i) rt->frame(kFrame);  // past the beat
            engine.input().queuePress(af::Key::Space);
            double shown = 0;
            for (int i = 0; i < 120; ++i) {
                const double begin = af::Runtime::realSeconds();
                rt->frame(kFrame);
                shown += std::max<double>(kFrame, af::Runtime::realSeconds() - begin);
                if (i == 0) engine.input().queueRelease(af::Key::Space);
                const af::Main* next = engine.findOfType<af::Main>();
                if (next && next != lost.get() && next->started()) break;
            }
            total += shown;
            ++restarts;
        }
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["press_to_run_ms"] = restarts ? total / restarts * 1000 : -1;
}
BENCHMARK(BM_PressToRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
