// What the spawner's own spawns allocate in every arc once the run is steady: each arc is
// played headless, the avatar kept alive, until every template its spawner sends has come
// a few times; then the frames in which the spawner sent something are counted.
//
// One frame is left out of the line and counted apart (`allocs_first_completion`): the one
// in which the arc's action track first ends and the save first records the arc as
// completed. Writing a key the save never had makes the key's entry; that is the save's
// first write of it, once per save file, not spawning. Every bomb going off in that frame
// is covered by the effects' own test of a screenful at once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/headless_game.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/runtime.h"
#include "platform/store/store.h"
#include "run/avatar.h"
#include "run/process_values.h"
#include "run/run_controller.h"
#include "run/spawner.h"
#include "scenes/arcs.h"
#include "scenes/scenes.h"
#include "state/keys.h"
#include "tests/support/alloc_counter.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmSpawns = 3;           // of each template, before counting
constexpr double kLongestWarm = 240;     // game seconds
constexpr double kCountedSeconds = 240;  // game seconds counted after the warm-up

// The spawner's templates, each wrapped so that its spawns are counted; made before the
// counting starts.
struct Counted {
    std::vector<long long> spawns;
    long long total = 0;

    af::Template wrap(const af::Template& t) {
        if (!t) return t;
        const std::size_t slot = spawns.size();
        spawns.push_back(0);
        return [this, slot, t](af::Engine& e) -> af::SceneObject& {
            ++spawns[slot];
            ++total;
            return t(e);
        };
    }
    void wrapAll(af::generator& g) {
        for (auto& t : g.boomers) t = wrap(t);
        for (auto& t : g.boom2) t = wrap(t);
        g.GrayCube = wrap(g.GrayCube);
        g.SuperLazer = wrap(g.SuperLazer);
    }
    // The extras and the once-only pieces need not come to warm the regular ones.
    bool warm(const af::generator& g) const {
        for (std::size_t i = 0; i < g.boomers.size(); ++i)
            if (spawns[i] < kWarmSpawns) return false;
        return true;
    }
};

struct Tally {
    std::uint64_t spawnAllocations = 0, otherAllocations = 0, firstCompletionAllocations = 0;
    long long spawns = 0, frames = 0, otherFrames = 0, allocatingFrames = 0;
};

void playArc(const std::string& id, Tally& tally) {
    auto rt = af::bench::headlessGame(id.c_str());
    af::Engine& engine = rt->engine();
    af::player2::godMode = true;
    rt->frame(kFrame);
    af::generator* g = engine.findOfType<af::generator>();
    af::Main* run = engine.findOfType<af::Main>();
    if (!g || !run) return;
    Counted counted;
    counted.wrapAll(*g);
    run->OnClickDown();

    while (!counted.warm(*g) && engine.time().time < kLongestWarm) rt->frame(kFrame);
    const af::Store& store = rt->store();
    const std::string completed = af::keys::completedKey(store.get(af::keys::kCurrentArc)).name;
    const double until = engine.time().time + kCountedSeconds;
    while (engine.time().time < until) {
        af::player2::godMode = true;
        const long long spawnsBefore = counted.total;
        const bool wasCompleted = store.peek(completed) != nullptr;
        const std::uint64_t before = af::testing::allocationCount();
        rt->frame(kFrame);
        const std::uint64_t made = af::testing::allocationCount() - before;
        ++tally.frames;
        if (made) ++tally.allocatingFrames;
        if (!wasCompleted && store.peek(completed)) {
            tally.firstCompletionAllocations += made;
        } else if (counted.total != spawnsBefore) {
            tally.spawns += counted.total - spawnsBefore;
            tally.spawnAllocations += made;
        } else {
            ++tally.otherFrames;
            tally.otherAllocations += made;
        }
    }
}

void BM_ArcSpawns(benchmark::State& state) {
    af::Log::setEcho(false);
    Tally tally;
    for (auto _ : state)
        for (const af::ArcSettings& arc : af::arcTable()) playArc(arc.id, tally);
    af::Log::setEcho(true);
    const auto frames = static_cast<double>(tally.frames ? tally.frames : 1);
    state.counters["allocs_per_spawn_arc"] =
        tally.spawns ? static_cast<double>(tally.spawnAllocations) / static_cast<double>(tally.spawns) : 0;
    state.counters["spawns"] = static_cast<double>(tally.spawns);
    state.counters["allocs_first_completion"] = static_cast<double>(tally.firstCompletionAllocations);
    state.counters["allocating_frames_pct"] = 100.0 * static_cast<double>(tally.allocatingFrames) / frames;
    state.counters["allocs_per_other_frame"] =
        static_cast<double>(tally.otherAllocations) / static_cast<double>(tally.otherFrames ? tally.otherFrames : 1);
}
BENCHMARK(BM_ArcSpawns)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
