// A run in "arc_TEMP0" held to its allocation budget: a frame that makes no object
// allocates nothing, and one that does allocates at most a fixed number per object.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/engine.h"
#include "platform/runtime.h"
#include "run/run_controller.h"
#include "run/avatar.h"
#include "scenes/run_sounds.h"
#include "scenes/scenes.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/fresh_state.h"

namespace af {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmUpFrames = 600;   // pools and lists reach the sizes a run keeps
constexpr int kSteadyFrames = 1200;
// What making one object may still cost: its handle table entry, its name and component
// lists, and the components themselves.
constexpr std::uint64_t kAllocationsPerObject = 8;

// A headless game (no sound device) with "arc_TEMP0" loaded and its run started, the
// avatar kept alive.
class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        Runtime::Failure failure;
        rt = Runtime::create({true, ":memory:", false, "test"}, error, failure);
        ASSERT_TRUE(rt) << error;
        Engine& engine = rt->engine();
        engine.random().reseed(1);
        engine.visualRandom().reseed(2);
        registerScenes(engine);
        ASSERT_TRUE(engine.loadScene("arc_TEMP0"));
        player2::godMode = true;
        rt->frame(kFrame);
        Main* run = engine.findOfType<Main>();
        ASSERT_NE(run, nullptr);
        run->OnClickDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(kFrame);
    }

    testing::FreshState fresh;
    std::unique_ptr<Runtime> rt;
};

TEST_F(HeadlessRun, SynthesizesNoSound) {
    frames(600);  // shots, explosions and the music all played by now
    const auto sounds = runSounds();
    for (const auto& clip : {sounds->shot, sounds->gunShot, sounds->laser, sounds->hit, sounds->explosion,
                             sounds->bigExplosion, sounds->burst, sounds->warning, sounds->music}) {
        ASSERT_TRUE(clip);
        EXPECT_FALSE(clip->rendered());
    }
}

TEST_F(HeadlessRun, AllocatesOnlyForTheObjectsItMakes) {
    Engine& engine = rt->engine();
    frames(kWarmUpFrames);

    std::ostringstream faults;
    int faulty = 0;
    std::uint64_t made = 0;
    for (int i = 0; i < kSteadyFrames; ++i) {
        const std::uint64_t objectsBefore = engine.objectsCreated();
        const std::uint64_t before = testing::allocationCount();
        rt->frame(kFrame);
        const std::uint64_t allocations = testing::allocationCount() - before;
        const std::uint64_t objects = engine.objectsCreated() - objectsBefore;
        made += objects;
        if (allocations > objects * kAllocationsPerObject && ++faulty <= 20)
            faults << "  frame " << i << ": " << allocations << " allocations for " << objects << " new objects\n";
    }
    EXPECT_EQ(faulty, 0) << faulty << " of " << kSteadyFrames << " frames went over " << kAllocationsPerObject
                         << " allocations per new object:\n"
                         << faults.str();
    // The run kept spawning throughout, so the budget was tested on real spawns too.
    EXPECT_GT(made, 50u);
    EXPECT_GT(engine.objects().size(), 20u);
}

}  // namespace
}  // namespace af
