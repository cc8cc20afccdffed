// The world's broad phase against Box2D's own, fed the same boxes: the same proxy ids,
// the same fat boxes, and the same pairs in the same order, step after step.
#include "platform/physics/detail/pair_finder.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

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
        // A few go and as many come, some made and gone within one step.
        for (int k = 0; k < 3 && !boxes.empty(); ++k) {
            const std::size_t i = static_cast<std::size_t>(uniform(0, static_cast<float>(boxes.size()) - 0.01f));
            theirs.DestroyProxy(boxes[i].id);
            ours.destroyProxy(boxes[i].id);
            boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
            make();
        }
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
        // Sparse, as a busy run is: most meet nothing.
        Scene{"Sparse", 400, 0.5f, 0.3f, 300},
        // Wider than the grid, so that far boxes share its cells.
        Scene{"WiderThanTheGrid", 3000, 0.6f, 0.5f, 300},
        // Boxes too large to count cell by cell among small ones, and moves that jump far.
        Scene{"LargeBoxesAndJumps", 60, 14, 9, 80}),
    [](const auto& info) { return std::string(info.param.name); });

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
