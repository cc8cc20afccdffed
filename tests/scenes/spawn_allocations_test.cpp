// Each of the run's templates made and removed at a steady rate, as a run makes them: once
// as many have come as stay at a time, making one more allocates nothing (its tree, its
// components, its animator and the parts and clips that animator plays).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/pool.h"
#include "platform/runtime.h"
#include "platform/store/store.h"
#include "scenes/run_sounds.h"
#include "scenes/run_templates.h"
#include "state/keys.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/fresh_state.h"

namespace af {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr std::size_t kAlive = 8;  // at a time; the oldest goes as the next comes
constexpr int kWarmSpawns = 40, kCountedSpawns = 120;

struct Case {
    const char* name;
    Template RunTemplates::*pick;
};

class SteadySpawns : public ::testing::TestWithParam<Case> {};

TEST_P(SteadySpawns, AllocateNothingOnceWarm) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer each block of the pool is an allocation of its own";
#endif
    testing::FreshState fresh;
    std::string error;
    Runtime::Failure failure;
    auto rt = Runtime::create({true, ":memory:", false, "test"}, error, failure);
    ASSERT_TRUE(rt) << error;
    rt->store().setFloat(keys::kSpeed, -6);
    const RunTemplates templates = makeRunTemplates(runSounds());
    const Template& t = templates.*GetParam().pick;
    ASSERT_TRUE(t);
    Engine& engine = rt->engine();

    std::array<Ref<SceneObject>, kAlive> alive{};
    std::size_t next = 0;
    std::uint64_t allocations = 0;
    auto spawn = [&](bool counted) {
        Ref<SceneObject>& slot = alive[next % kAlive];
        // Far apart, so that none touches another and sets off more than itself.
        const Vec3 at{static_cast<float>(next % kAlive) * 6.0f, 0, 0};
        ++next;
        const std::uint64_t before = testing::allocationCount();
        if (SceneObject* old = slot.get()) engine.destroy(*old);
        slot = engine.instantiate(t, at);
        if (counted) allocations += testing::allocationCount() - before;
        rt->frame(kFrame);
    };
    for (int i = 0; i < kWarmSpawns; ++i) spawn(false);
    for (int i = 0; i < kCountedSpawns; ++i) spawn(true);
    EXPECT_EQ(allocations, 0u) << "over " << kCountedSpawns << " spawns";
}

INSTANTIATE_TEST_SUITE_P(
    RunTemplates, SteadySpawns,
    ::testing::Values(Case{"Bomb", &RunTemplates::bomb}, Case{"Mine", &RunTemplates::mine},
                      Case{"Enemy", &RunTemplates::enemy}, Case{"HeavyEnemy", &RunTemplates::heavyEnemy},
                      Case{"Hazard", &RunTemplates::hazard}, Case{"DynamicBomb", &RunTemplates::dynamicBomb},
                      Case{"GrayCube", &RunTemplates::grayCube}, Case{"SuperLazer", &RunTemplates::superLazer},
                      Case{"Warning", &RunTemplates::warning}, Case{"Explosion", &RunTemplates::explosion},
                      Case{"BigExplosion", &RunTemplates::bigExplosion}, Case{"Debris", &RunTemplates::debris},
                      Case{"ShieldBurst", &RunTemplates::shieldBurst}, Case{"Shot", &RunTemplates::shot},
                      Case{"Laser", &RunTemplates::laser}),
    [](const auto& info) { return std::string(info.param.name); });

// When an arc ends every bomb on the screen goes off in the same frame: the effects that
// draw fresh motion per instance must have their clips for a screenful ready before the
// first such frame, not make them in it.
class Burst : public ::testing::TestWithParam<Case> {};

TEST_P(Burst, OfAScreenfulAtOnceAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer each block of the pool is an allocation of its own";
#endif
    constexpr std::size_t kScreenful = 16;  // twice the most an arc sets off at once
    testing::FreshState fresh;
    std::string error;
    Runtime::Failure failure;
    auto rt = Runtime::create({true, ":memory:", false, "test"}, error, failure);
    ASSERT_TRUE(rt) << error;
    const RunTemplates templates = makeRunTemplates(runSounds());
    const Template& t = templates.*GetParam().pick;
    ASSERT_TRUE(t);
    Engine& engine = rt->engine();
    std::array<Ref<SceneObject>, kScreenful> alive{};
    auto burst = [&](const Template& what) {
        for (std::size_t i = 0; i < kScreenful; ++i)
            alive[i] = engine.instantiate(what, Vec3{static_cast<float>(i) * 6.0f, 0, 0});
        rt->frame(kFrame);
    };
    auto clear = [&] {
        for (auto& a : alive)
            if (SceneObject* o = a.get()) engine.destroy(*o);
        rt->frame(kFrame);
    };
    // The same effect from another build of the templates, whose clips are its own: what
    // the process and the engine make once is made by it.
    {
        const RunTemplates elsewhere = makeRunTemplates(runSounds());
        for (int round = 0; round < 2; ++round) {
            burst(elsewhere.*GetParam().pick);
            clear();
        }
    }
    detail::poolReserve();
    const std::uint64_t before = testing::allocationCount();
    burst(t);
    EXPECT_EQ(testing::allocationCount() - before, 0u) << kScreenful << " at once, the first time";
}

INSTANTIATE_TEST_SUITE_P(RunTemplates, Burst,
                         ::testing::Values(Case{"Explosion", &RunTemplates::explosion},
                                           Case{"BigExplosion", &RunTemplates::bigExplosion},
                                           Case{"Debris", &RunTemplates::debris}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace af
