#include "state/score.h"

#include <gtest/gtest.h>

namespace af {
namespace {

TEST(RoundScore, HalvesGoToEvenOthersToNearest) {
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {
        {2.5f, 2.0f},   {3.5f, 4.0f},   {2.4f, 2.0f},   {2.6f, 3.0f},   {-2.5f, -2.0f}, {-3.5f, -4.0f},
        {12.5f, 12.0f}, {13.5f, 14.0f}, {12.49f, 12.0f}, {7.5f, 8.0f},  {6.5f, 6.0f},   {0.5f, 0.0f},
        {-0.5f, -0.0f}, {1.5f, 2.0f},   {-1.5f, -2.0f}, {0.49999997f, 0.0f}, {-2.6f, -3.0f}, {14.0f, 14.0f},
        // Just above a half is no half.
        {2.5000002f, 3.0f},
        // Floats this large have no fraction left.
        {16777215.0f, 16777215.0f}, {8388609.0f, 8388609.0f}, {4194304.5f, 4194304.0f}, {4194305.5f, 4194306.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(roundScore(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace af
