// The world's broad phase against Box2D's own, fed the same boxes: the same proxy ids,
// the same fat boxes, and the same pairs in the same order, step after step.
#include "platform/physics/detail/pair_finder.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace af::detail {
namespace {

using Pairs = std::vector<std::pair<void*, void*>>;

struct Told {
    Pairs pairs;
    void AddPair(void* a, void* b) { pairs.emplace_back(a, b); }
};

struct Scene {
    const char* name;
    float spread;   // side of the square the boxes start in
    float size;     // largest half-size of a box
    float jump;     // largest move in one step
    int count;
    int swing = 0;  // how far the count goes up and down from it, in turns
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

class PairFinderTest : public ::testing::TestWithParam<Scene> {};

b2AABB boxAt(b2Vec2 c, b2Vec2 half) { return {c - half, c + half}; }

TEST_P(PairFinderTest, FindsWhatBox2DsBroadPhaseFindsInItsOrder) {
    const Scene scene = GetParam();
    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };

    b2BroadPhase theirs;
    PairFinder ours;
    struct Box {
        int id;
        b2Vec2 at, half;
    };
    std::vector<Box> boxes;
    int tags[4096];  // user data: distinct addresses
    int nextTag = 0;
    auto make = [&] {
        const b2Vec2 at{uniform(0, scene.spread), uniform(0, scene.spread)};
        const b2Vec2 half{uniform(0.05f, scene.size), uniform(0.05f, scene.size)};
        void* tag = &tags[nextTag++ % 4096];
        const int id = theirs.CreateProxy(boxAt(at, half), tag);
        ASSERT_EQ(ours.createProxy(boxAt(at, half), tag), id);
        boxes.push_back({id, at, half});
    };
    for (int i = 0; i < scene.count; ++i) make();

    std::size_t told = 0;
    for (int step = 0; step < 400; ++step) {
        for (Box& b : boxes) {
            if (uniform(0, 1) < 0.3f) continue;  // some stand still
            const b2Vec2 d{uniform(-scene.jump, scene.jump), uniform(-scene.jump, scene.jump)};
            const b2AABB before = boxAt(b.at, b.half);
            b.at += d;
            b2AABB swept;
            swept.Combine(before, boxAt(b.at, b.half));
            theirs.MoveProxy(b.id, swept, d);
            ours.moveProxy(b.id, swept, d);
        }
        // A few go and as many come, some made and gone within one step; a swinging
        // scene has more come than go for a while, then fewer.
        const int target = scene.count + ((step / 100) % 2 ? -scene.swing : scene.swing);
        const int size = static_cast<int>(boxes.size());
        const int come = 3 + (size < target) - (size > target && size > 3);
        for (int k = 0; k < 3 && !boxes.empty(); ++k) {
            const std::size_t i = static_cast<std::size_t>(uniform(0, static_cast<float>(boxes.size()) - 0.01f));
            theirs.DestroyProxy(boxes[i].id);
            ours.destroyProxy(boxes[i].id);
            boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (int k = 0; k < come; ++k) make();
        Told a, b;
        theirs.UpdatePairs(&a);
        ours.updatePairs([&](void* x, void* y) { b.AddPair(x, y); });
        ASSERT_EQ(a.pairs, b.pairs) << "step " << step;
        told += a.pairs.size();
        for (const Box& box : boxes) {
            const b2AABB& t = theirs.GetFatAABB(box.id);
            const b2AABB& o = ours.fatBox(box.id);
            ASSERT_TRUE(t.lowerBound == o.lowerBound && t.upperBound == o.upperBound);
        }
    }
    EXPECT_GT(told, 0u) << "a scene whose boxes never meet shows nothing of the order";
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, PairFinderTest,
    ::testing::Values(
        // Crowded: most moved boxes meet others.
        Scene{"Crowded", 20, 1.5f, 0.4f, 120},
        // Few enough to be looked through one by one, crowded and sparse.
        Scene{"FewCrowded", 6, 1.2f, 0.4f, 14},
        Scene{"FewSparse", 30, 0.8f, 0.3f, 24},
        // Growing past the count where the coverage takes over and shrinking back, again and again.
        Scene{"GrowingAndShrinking", 25, 0.9f, 0.4f, 48, 40},
        // Sparse, as a busy run is: most meet nothing.
        Scene{"Sparse", 400, 0.5f, 0.3f, 300},
        // Wider than the grid, so that far boxes share its cells.
        Scene{"WiderThanTheGrid", 3000, 0.6f, 0.5f, 300},
        // Boxes too large to count cell by cell among small ones, and moves that jump far.
        Scene{"LargeBoxesAndJumps", 60, 14, 9, 80}),
    [](const auto& info) { return std::string(info.param.name); });

// A corridor as the arcs have it: long walls and zones that never move, an avatar going up
// and down, what scrolls past all at one speed (a speed that rises now and then) and shots
// flying the other way, made at one end and gone at the other.
TEST(PairFinderScrollTest, WhatScrollsTogetherMakesBox2DsPairsInItsOrder) {
    constexpr float kStep = 0.02f;
    std::mt19937 rng(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    b2BroadPhase theirs;
    PairFinder ours;
    struct Box {
        int id;
        b2Vec2 at, half, v;
        bool scrolls;
    };
    std::vector<Box> boxes;
    int tags[4096];
    int nextTag = 0;
    auto make = [&](b2Vec2 at, b2Vec2 half, b2Vec2 v, bool scrolls) {
        void* tag = &tags[nextTag++ % 4096];
        const int id = theirs.CreateProxy(boxAt(at, half), tag);
        ASSERT_EQ(ours.createProxy(boxAt(at, half), tag), id);
        boxes.push_back({id, at, half, v, scrolls});
    };
    make({0, 4.5f}, {30, 0.6f}, {0, 0}, false);    // walls
    make({0, -4.5f}, {30, 0.6f}, {0, 0}, false);
    make({-14, 0}, {0.5f, 7}, {0, 0}, false);      // where what scrolls goes
    make({-6.2f, 0}, {0.15f, 3.9f}, {0, 0}, false);  // a zone it passes
    make({-5, 0}, {0.25f, 0.25f}, {0, 4.9f}, false);  // the avatar
    const int avatar = 4;
    float scroll = -7.2f;
    std::size_t told = 0;
    for (int step = 0; step < 3000; ++step) {
        if (step % 500 == 499) scroll *= 1.06f;
        if (step % 40 == 0) {
            const b2Vec2 half = uniform(0, 1) < 0.3f ? b2Vec2(0.5f, 3.6f) : b2Vec2(0.3f, 0.3f);
            make({12, uniform(-3, 3)}, half, {scroll, 0}, true);
        }
        if (step % 15 == 0) make(boxes[avatar].at, {0.25f, 0.075f}, {14, 0}, false);
        Box& a = boxes[avatar];
        if ((a.at.y > 2.5f && a.v.y > 0) || (a.at.y < -2.5f && a.v.y < 0)) a.v.y = -a.v.y;
        for (Box& b : boxes) {
            if (b.scrolls) b.v.x = scroll;
            if (b.v.x == 0 && b.v.y == 0) continue;
            const b2AABB before = boxAt(b.at, b.half);
            b.at += kStep * b.v;
            const b2AABB after = boxAt(b.at, b.half);
            b2AABB swept;
            swept.Combine(before, after);
            const b2Vec2 d = after.GetCenter() - before.GetCenter();
            theirs.MoveProxy(b.id, swept, d);
            ours.moveProxy(b.id, swept, d);
        }
        for (std::size_t i = boxes.size(); i-- > 0;) {
            if (boxes[i].at.x > -15 && boxes[i].at.x < 15) continue;
            theirs.DestroyProxy(boxes[i].id);
            ours.destroyProxy(boxes[i].id);
            boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
        }
        Told t, o;
        theirs.UpdatePairs(&t);
        ours.updatePairs([&](void* x, void* y) { o.AddPair(x, y); });
        ASSERT_EQ(t.pairs, o.pairs) << "step " << step;
        told += t.pairs.size();
        for (const Box& box : boxes) {
            const b2AABB& tb = theirs.GetFatAABB(box.id);
            const b2AABB& ob = ours.fatBox(box.id);
            ASSERT_TRUE(tb.lowerBound == ob.lowerBound && tb.upperBound == ob.upperBound);
        }
    }
    EXPECT_GT(told, 1000u);
}

// Boxes far from each other are each alone, however large the world: in the grid, beyond
// it, or a grid's width apart.
TEST(CoverageTest, FarBoxesShareNoCell) {
    Coverage coverage;
    coverage.centre(0, 0);  // some in its grid, some beyond
    std::vector<Coverage::Span> spans;
    for (const float x : {0.f, 512.f, 4096.f, -65536.f, 131072.5f}) {
        Coverage::Span s;
        ASSERT_TRUE(Coverage::spanOf({{x, 3}, {x + 0.5f, 3.5f}}, s));
        coverage.add(s);
        spans.push_back(s);
    }
    for (const auto& s : spans) EXPECT_TRUE(coverage.alone(s));
    // One more on the first, and those two are no longer alone; the others still are.
    coverage.add(spans[0]);
    EXPECT_FALSE(coverage.alone(spans[0]));
    EXPECT_TRUE(coverage.alone(spans[1]));
    coverage.remove(spans[0]);
    EXPECT_TRUE(coverage.alone(spans[0]));
}

// Counts go up and down in the grid and through a table that grows, and cells emptied
// leave no trace.
TEST(CoverageTest, CountsSurviveGrowthAndRemoval) {
    Coverage coverage;
    coverage.centre(-300, 200);  // a grid over part of them, the table for the rest
    std::mt19937 rng(3);
    std::vector<Coverage::Span> spans;
    for (int i = 0; i < 3000; ++i) {
        const int x = static_cast<int>(rng() % 2000) - 1000, y = static_cast<int>(rng() % 2000) - 1000;
        const Coverage::Span s{x, y, x + static_cast<int>(rng() % 3), y + static_cast<int>(rng() % 3)};
        coverage.add(s);
        spans.push_back(s);
    }
    // Remove every other one, in a shuffled order.
    std::vector<std::size_t> order(spans.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<bool> gone(spans.size(), false);
    for (std::size_t k = 0; k < order.size(); k += 2) {
        coverage.remove(spans[order[k]]);
        gone[order[k]] = true;
    }
    // What is left agrees with counting by hand.
    auto covers = [](const Coverage::Span& s, int x, int y) { return x >= s.x0 && x <= s.x1 && y >= s.y0 && y <= s.y1; };
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (gone[i]) continue;
        bool alone = true;
        for (int y = spans[i].y0; y <= spans[i].y1 && alone; ++y)
            for (int x = spans[i].x0; x <= spans[i].x1 && alone; ++x)
                for (std::size_t j = 0; j < spans.size() && alone; ++j)
                    if (j != i && !gone[j] && covers(spans[j], x, y)) alone = false;
        ASSERT_EQ(coverage.alone(spans[i]), alone) << i;
    }
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (!gone[i]) coverage.remove(spans[i]);
    EXPECT_EQ(coverage.cells(), 0u);
}

// A box whose numbers a grid cannot hold is still found, and finds others.
TEST(PairFinderFarTest, BoxesFarOutOrHugeStillMakePairs) {
    b2BroadPhase theirs;
    PairFinder ours;
    int tags[4];
    const b2AABB boxes[] = {
        {{-1e7f, -1e7f}, {1e7f, 1e7f}},         // covers everything
        {{3e6f, 3e6f}, {3e6f + 1, 3e6f + 1}},    // beyond the grid's numbers
        {{3e6f + 0.5f, 3e6f}, {3e6f + 2, 3e6f + 1}},
        {{0, 0}, {1, 1}},
    };
    for (int i = 0; i < 4; ++i) ASSERT_EQ(ours.createProxy(boxes[i], &tags[i]), theirs.CreateProxy(boxes[i], &tags[i]));
    Told a, b;
    theirs.UpdatePairs(&a);
    ours.updatePairs([&](void* x, void* y) { b.AddPair(x, y); });
    EXPECT_EQ(a.pairs, b.pairs);
    EXPECT_EQ(b.pairs.size(), 4u);  // the huge one with each other, and the two far ones
}

}  // namespace
}  // namespace af::detail
