// The shell's screens while nothing happens on them allocate nothing: the flashing
// prompts, the installed boot screen's check every frame, and the glitch's passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/render/components.h"
#include "platform/runtime.h"
#include "platform/store/store.h"
#include "scenes/scenes.h"
#include "state/keys.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/fresh_state.h"

namespace af {
namespace {

constexpr float kFrame = 1.0f / 60;

class SteadyShell : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        Runtime::Failure failure;
        rt = Runtime::create({true, ":memory:", false, "test"}, error, failure);
        ASSERT_TRUE(rt) << error;
        registerScenes(rt->engine());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(kFrame);
    }
    // Allocations over `n` frames after a warm-up.
    std::uint64_t allocationsOver(int n) {
        frames(240);
        const std::uint64_t before = testing::allocationCount();
        frames(n);
        return testing::allocationCount() - before;
    }
    Store& store() { return rt->store(); }

    testing::FreshState fresh;
    std::unique_ptr<Runtime> rt;
};

TEST_F(SteadyShell, TheLaunchScreenWaitingForItsButton) {
    ASSERT_TRUE(rt->engine().loadScene("Launch"));
    EXPECT_EQ(allocationsOver(600), 0u);
    EXPECT_GE(rt->engine().time().time, 14.0);
}

TEST_F(SteadyShell, AnInstalledBootScreenWhileItConnects) {
    store().set(keys::kLoaded, 1);
    ASSERT_TRUE(rt->engine().loadScene("ZIKU_ARKADE"));
    rt->engine().time().timeScale = 0;  // the connecting step waits on the game clock for good
    EXPECT_EQ(allocationsOver(600), 0u);
    SceneObject* window = nullptr;
    for (const auto& o : rt->engine().objects())
        if (o->name() == "Window") window = o.get();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->activeSelf()) << "hidden every frame";
}

TEST_F(SteadyShell, TheGlitchOverTheMap) {
    store().set(keys::kLoaded, 1);
    store().set(keys::kAct2, 1);  // the second act has begun: the map brings up the glitch
    ASSERT_TRUE(rt->engine().loadScene("MainMenu"));
    EXPECT_EQ(allocationsOver(600), 0u);
    SceneObject* title = rt->engine().find("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(equalsLowered(title->get<Text>()->text, "прости")) << "the glitch ran all along";
}

}  // namespace
}  // namespace af
