// Frame cost with N scrolling bombs while N/240 of them are removed and as many spawned
// every frame: the cost of a frame should grow with N, not faster. Also counts what one
// spawn allocates once the run is steady.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/runtime.h"
#include "platform/store/store.h"
#include "run/process_values.h"
#include "scenes/run_sounds.h"
#include "scenes/run_templates.h"
#include "state/keys.h"
#include "tests/support/alloc_counter.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kSpacing = 2.5f;  // apart enough that no two bombs touch
constexpr int kPerRow = 100;

struct Churn {
    std::unique_ptr<af::Runtime> rt;
    af::RunTemplates templates = af::makeRunTemplates(af::runSounds());
    std::deque<af::Ref<af::SceneObject>> alive;
    long long next = 0;

    explicit Churn(int n) {
        af::Log::setEcho(false);
        af::resetProcessValues();
        std::string error;
        af::Runtime::Failure failure;
        rt = af::Runtime::create({true, ":memory:", false, "bench"}, error, failure);
        rt->store().setFloat(af::keys::kSpeed, -6);
        for (int i = 0; i < n; ++i) spawn();
    }
    ~Churn() { af::Log::setEcho(true); }
    // Each bomb starts in a slot of its own; by the time the slot comes round again the
    // bomb that had it is long gone.
    void spawn() {
        const long long slot = next++;
        const float x = static_cast<float>(slot % kPerRow) * kSpacing;
        const float y = static_cast<float>((slot / kPerRow) % 400) * kSpacing;
        alive.push_back(rt->engine().instantiate(templates.bomb, {x, y, 0}));
    }
    void frame(int turnover) {
        af::Engine& e = rt->engine();
        for (int i = 0; i < turnover; ++i) {
            if (af::SceneObject* o = alive.front().get()) e.destroy(*o);
            alive.pop_front();
            spawn();
        }
        rt->frame(kFrame);
    }
};

void BM_Churn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int turnover = n / 240;
    Churn churn(n);
    for (int i = 0; i < 240; ++i) churn.frame(turnover);  // the first generation replaced once
    for (auto _ : state) churn.frame(turnover);
}
BENCHMARK(BM_Churn)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_AllocsPerSpawn(benchmark::State& state) {
    constexpr int kBombs = 1000, kTurnover = 20;
    Churn churn(kBombs);
    for (int i = 0; i < 240; ++i) churn.frame(kTurnover);
    std::uint64_t allocations = 0, spawns = 0;
    for (auto _ : state) {
        const std::uint64_t before = af::testing::allocationCount();
        churn.frame(kTurnover);
        allocations += af::testing::allocationCount() - before;
        spawns += kTurnover;
    }
    state.counters["allocs_per_spawn"] = static_cast<double>(allocations) / static_cast<double>(spawns);
}
BENCHMARK(BM_AllocsPerSpawn)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
