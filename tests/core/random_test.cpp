/*
 * Draws from generators with fixed seeds, so a failure repeats with the same numbers, and checks
 * the bounds of integer and float ranges and that equal seeds give equal sequences.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/random.h"

namespace af {
namespace {

struct RangeCase {
    int lo, hi, min, max;
};

TEST(Random, IntegerRangesFollowTheirRules) {
    const RangeCase cases[] = {
        {0, 100, 0, 99},       // lo < hi: hi excluded
        {-100, 100, -100, 99},
        {10, 1, 2, 10},        // lo > hi: hi+1 .. lo
        {5, 5, 5, 5},
        {0, 1, 0, 0},
    };
    Random r(42);
    for (const auto& c : cases) {
        // Distinct values only: {10, 1} must start at 2, end at 10 and hold 10 - 2 + 1 = 9.
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            int v = r.range(c.lo, c.hi);
            ASSERT_GE(v, c.min) << c.lo << ".." << c.hi;
            ASSERT_LE(v, c.max) << c.lo << ".." << c.hi;
            seen.insert(v);
        }
        EXPECT_EQ(*seen.begin(), c.min);
        EXPECT_EQ(*seen.rbegin(), c.max);
        EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min + 1) << "every value drawn";
    }
}

TEST(Random, FloatRangeIncludesBothEndsAndStaysInside) {
    Random r(7);
    // Both start beyond the opposite end of the range, so the first draw replaces them.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 200000; ++i) {
        float v = r.range(-3.25f, 3.25f);
        ASSERT_GE(v, -3.25f);
        ASSERT_LE(v, 3.25f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -3.2f);
    EXPECT_GT(hi, 3.2f);
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedSameSequence) {
    Random a(123), b(123), c(124);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        auto x = a.next();
        EXPECT_EQ(x, b.next());
        // |= does not short-circuit, so c draws in each round and stays in step with a and b.
        differs |= x != c.next();
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace af
