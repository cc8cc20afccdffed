// The window's first size keeps it, title bar and all, on the screen it opens on.
#include <gtest/gtest.h>

#include "platform/render/window_size.h"

namespace af {
namespace {

TEST(OpeningWindowSize, TakesAtMostNineTenthsOfTheUsableScreenAtSixteenByNine) {
    struct Case {
        int usableW, usableH, w, h;
    };
    const Case cases[] = {
        {1920, 1050, 1280, 720},  // room to spare: the canvas size
        {1280, 720, 1152, 648},   // the screen the canvas was cut for: 1280x720 would run off it
        {1366, 728, 1152, 648},   // height is the limit: 655 of 728, down to whole 16:9 steps
        {3840, 400, 640, 360},    // a wide strip
        {0, 0, 1280, 720},        // no usable area reported
        {200, 150, 320, 180},     // never below the window's minimum
    };
    for (const Case& c : cases) {
        const WindowSize s = openingWindowSize(c.usableW, c.usableH);
        EXPECT_EQ(s.w, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.h, c.h) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.w * 9, s.h * 16);
        if (c.usableW >= 356 && c.usableH >= 200) {
            EXPECT_LE(s.w * 10, c.usableW * 9);
            EXPECT_LE(s.h * 10, c.usableH * 9);
        }
    }
}

}  // namespace
}  // namespace af
