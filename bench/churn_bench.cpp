// Frame cost with N scrolling bombs while N/240 of them are removed and as many spawned
// every frame: the cost of a frame should grow with N, not faster. Also counts what one
// spawn allocates once the run is steady. The bomb is the run's, with an animator that has
// as much to make as those of what the arcs send: a looping state and an enemy's hurt state.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/runtime.h"
#include "platform/store/store.h"
#include "run/enemy.h"
#include "run/process_values.h"
#include "run/scroll_motion.h"
#include "scenes/anim_kit.h"
#include "scenes/kit.h"
#include "scenes/palette.h"
#include "scenes/run_sounds.h"
#include "scenes/run_templates.h"
#include "shell/rotator.h"
#include "state/keys.h"
#include "state/tags.h"
#include "tests/support/alloc_counter.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kSpacing = 2.5f;  // apart enough that no two bombs touch
constexpr int kPerRow = 100;

// The run's bomb (its shapes, body and behaviours), its fuse blinking, and the six-track
// hurt state an enemy carries beside it.
af::Template animatedBomb(af::Template explosion) {
    namespace kit = af::kit;
    namespace pal = af::palette;
    using af::AnimProperty;
    constexpr float kRadius = 0.34f;
    af::AnimClip fuse = af::anim::clip(0.5f, true);
    fuse.tracks.push_back(af::anim::track("Fuse", AnimProperty::ColorA, {{0, 1}, {0.25f, 0.2f}, {0.5f, 1}}));
    af::AnimClip hurt = af::anim::clip(0.14f, false);
    af::anim::fadeColor(hurt, "Shell", pal::kHurt, pal::kBomb, 0.14f);
    af::anim::scaleXY(hurt, "Shell", {{0, 1.15f}, {0.14f, 1}});
    const af::Vec2 spike{kRadius * 1.9f, kRadius * 1.9f};
    auto desc = std::make_shared<const kit::Node>(kit::Node{
        .name = "Bomb",
        .tag = af::tags::kHostile,
        .body = kit::Body{.collider = kit::Collider{.shape = af::ColliderShape::Circle, .radius = kRadius * 0.85f}},
        .animator = kit::Animator{.states = {{"fuse", kit::share(std::move(fuse))}, {"hurt", kit::share(std::move(hurt))}},
                                  .defaultState = "fuse"},
        .children = {kit::Shape{.name = "SpikeA", .size = spike, .color = pal::kBomb, .order = af::layer::kHostile},
                     kit::Shape{.name = "SpikeB", .size = spike, .color = pal::kBomb, .order = af::layer::kHostile,
                                .rotation = 45},
                     kit::Shape{.name = "Shell", .kind = af::ShapeKind::Circle, .radius = kRadius, .color = pal::kBomb,
                                .order = af::layer::kHostile + 1},
                     kit::Shape{.name = "Core", .kind = af::ShapeKind::Circle, .radius = kRadius * 0.45f,
                                .color = pal::kBombCore, .order = af::layer::kHostile + 2},
                     kit::Shape{.name = "Fuse", .kind = af::ShapeKind::Circle, .radius = kRadius * 0.2f,
                                .color = pal::kBombSpark, .order = af::layer::kHostile + 3,
                                .at = {0, kRadius * 0.95f, 0}}}});
    return [desc, explosion](af::Engine& e) -> af::SceneObject& {
        kit::Scope s(e);
        af::SceneObject& root = s.add(*desc);
        af::destroyer& d = root.add<af::destroyer>();
        d.destructor = af::destroyers::kBomb;
        d.SetHP = true;
        d.HP = 0.5f;
        d.dedEffect = explosion;
        root.add<af::move>().GlobalSpeed = true;
        root.add<af::rotator>();
        return root;
    };
}

struct Churn {
    std::unique_ptr<af::Runtime> rt;
    af::RunTemplates templates = af::makeRunTemplates(af::runSounds());
    af::Template bomb = animatedBomb(templates.explosion);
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
        alive.push_back(rt->engine().instantiate(bomb, {x, y, 0}));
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

// The process's resident memory: what the heap's own books say is out counts the room
// kept about the pool's aligned arenas, which is never touched, as taken.
double residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// What 20,000 more bombs take once they churn like the rest, per bomb: objects,
// components, their lists and every layer's records of them.
void BM_BytesPerBomb(benchmark::State& state) {
    constexpr int kBase = 10000, kMore = 20000;
    Churn churn(kBase);
    for (int i = 0; i < 240; ++i) churn.frame(kBase / 240);
    const double before = residentBytes();
    for (int i = 0; i < kMore; ++i) churn.spawn();
    for (int i = 0; i < 240; ++i) churn.frame((kBase + kMore) / 240);
    const double after = residentBytes();
    for (auto _ : state) churn.frame((kBase + kMore) / 240);
    state.counters["bytes_per_bomb"] = (after - before) / kMore;
}
BENCHMARK(BM_BytesPerBomb)->Iterations(1)->Unit(benchmark::kMillisecond);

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
