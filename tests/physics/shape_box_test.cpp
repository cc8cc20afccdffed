// The world's own boxes of its shapes against the shapes' own, bit for bit: a box a bit off
// would find pairs a step early or late.
#include "platform/physics/detail/shape_box.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace af::detail {
namespace {

// Compares bit patterns, not values: 0.0 and -0.0 count as different although == calls them equal,
// and a NaN matches a NaN of the same bits.
bool sameBits(const b2AABB& a, const b2AABB& b) {
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    return bits(a.lowerBound.x) == bits(b.lowerBound.x) && bits(a.lowerBound.y) == bits(b.lowerBound.y) &&
           bits(a.upperBound.x) == bits(b.upperBound.x) && bits(a.upperBound.y) == bits(b.upperBound.y);
}

TEST(ShapeBox, CirclesAndPolygonsBoxedAsBox2DBoxesThem) {
    // The fixed seed gives the same cases on each run of a build, so the index in a failure
    // message is enough to find the case again.
    std::mt19937 rng(5);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int i = 0; i < 20000; ++i) {
        b2Transform xf;
        // Far out, near zero, signed zeros, turned or not.
        const float scale = i % 3 == 0 ? 1e4f : i % 3 == 1 ? 10 : 1e-3f;
        // The periods 3, 4, 5 and 7 share no factor, so each mix of scale, unturned, signed zero
        // and centred circle comes up within 420 rounds.
        xf.p.Set(uniform(-scale, scale), i % 7 == 0 ? -0.0f : uniform(-scale, scale));
        xf.q.Set(i % 4 == 0 ? 0.0f : uniform(-7, 7));

        b2CircleShape circle;
        circle.m_p.Set(i % 5 == 0 ? 0.0f : uniform(-2, 2), uniform(-2, 2));
        circle.m_radius = uniform(0.01f, 3);
        b2AABB theirs, ours;
        circle.ComputeAABB(&theirs, xf, 0);
        circleBox(ours, circle.m_p, circle.m_radius, xf);
        ASSERT_TRUE(sameBits(theirs, ours)) << "circle " << i;

        b2PolygonShape poly;
        if (i % 2) {
            poly.SetAsBox(uniform(0.05f, 30), uniform(0.05f, 4), {uniform(-1, 1), uniform(-1, 1)}, uniform(-3, 3));
        } else {
            b2Vec2 pts[b2_maxPolygonVertices];
            // Only even i come here, so i % 6 is 0, 2 or 4 and n is 3, 5 or 7, within the array's
            // room.
            const int n = 3 + i % 6;
            for (int k = 0; k < n; ++k) {
                // The jitter of at most 0.3 is less than the smallest spacing, 6.28 / 7 or about
                // 0.9, so the points keep their order around the origin.
                const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n) + uniform(0, 0.3f);
                const float r = uniform(0.2f, 2);
                pts[k].Set(r * std::cos(a), r * std::sin(a));
            }
            poly.Set(pts, n);
        }
        poly.ComputeAABB(&theirs, xf, 0);
        polygonBox(ours, poly, xf);
        ASSERT_TRUE(sameBits(theirs, ours)) << "polygon " << i;
    }
}

}  // namespace
}  // namespace af::detail
