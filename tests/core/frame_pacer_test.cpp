// The window's frame times as whole display frames: real time is kept, a steady display
// gives one frame time, a dropped frame gives two frames' time once, another pace is taken up.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/frame_pacer.h"

namespace af {
namespace {

TEST(FramePacer, JitterGivesOneFrameTimeAndKeepsRealTime) {
    FramePacer pacer(1.0 / 60);
    double real = 0, game = 0;
    std::set<float> seen;
    for (int i = 0; i < 6000; ++i) {
        const double measured = 1.0 / 60 + ((i * 7919) % 11 - 5) * 0.0002;  // +-1 ms
        real += measured;
        const float dt = pacer.next(measured);
        game += dt;
        seen.insert(dt);
    }
    EXPECT_EQ(seen.size(), 1u) << "every frame the same time";
    EXPECT_NEAR(game, real, 1.0 / 60);
}

TEST(FramePacer, ADroppedFrameIsMadeUpOnce) {
    FramePacer pacer(1.0 / 60);
    for (int i = 0; i < 10; ++i) pacer.next(1.0 / 60);
    EXPECT_FLOAT_EQ(pacer.next(2.0 / 60), static_cast<float>(2.0 / 60));
    EXPECT_FLOAT_EQ(pacer.next(1.0 / 60), static_cast<float>(1.0 / 60));
}

// A display that runs faster, or a driver that ignores vertical sync.
TEST(FramePacer, AnotherPaceIsTakenUpAndKept) {
    for (double hz : {144.0, 63.0, 30.0}) {
        SCOPED_TRACE(hz);
        FramePacer pacer(1.0 / 60);
        double real = 0, game = 0;
        std::set<float> late;
        for (int i = 0; i < 3000; ++i) {
            real += 1 / hz;
            const float dt = pacer.next(1 / hz);
            game += dt;
            if (i > 500) late.insert(dt);
        }
        EXPECT_NEAR(game, real, 0.05);
        EXPECT_LE(late.size(), 2u) << "a steady pace again";
        EXPECT_NEAR(pacer.frameSeconds(), 1 / hz, 0.01 / hz);
    }
}

}  // namespace
}  // namespace af
