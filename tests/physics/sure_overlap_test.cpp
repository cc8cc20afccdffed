// The plain cases of the overlap test against Box2D's own test: wherever an answer is
// given it is Box2D's, for circles and rectangles along the axes or turned, apart by
// about what makes them touch, near the origin and far out.
#include "platform/physics/detail/sure_overlap.h"

#include <gtest/gtest.h>

#include <random>

namespace af::detail {
namespace {

TEST(SureOverlap, AnswersAsBox2DsTestWhereverItAnswers) {
    std::mt19937 rng(9);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    long long answered = 0, cases = 0;
    for (int i = 0; i < 60000; ++i) {
        b2CircleShape circle[2];
        b2PolygonShape poly[2];
        const b2Shape* shape[2];
        b2Transform xf[2];
        const float far = i % 4 == 0 ? 900.0f : 20.0f;
        const b2Vec2 at(uniform(-far, far), uniform(-far, far));
        for (int k = 0; k < 2; ++k) {
            const int kind = static_cast<int>(rng() % 3);  // circle, rectangle, turned rectangle
            xf[k].q.Set(kind == 2 ? uniform(-3, 3) : 0.0f);
            if (kind == 0) {
                circle[k].m_p.Set(rng() % 2 ? 0.0f : uniform(-0.5f, 0.5f), 0);
                circle[k].m_radius = uniform(0.05f, 1);
                shape[k] = &circle[k];
            } else {
                if (rng() % 2) poly[k].SetAsBox(uniform(0.05f, 4), uniform(0.05f, 4));
                else poly[k].SetAsBox(uniform(0.05f, 4), uniform(0.05f, 4), {uniform(-1, 1), uniform(-1, 1)}, 0);
                shape[k] = &poly[k];
            }
        }
        // The second placed about where the two begin to touch along a random line, give or take.
        xf[0].p = at;
        xf[1].p = at;
        b2AABB box[2];
        shape[0]->ComputeAABB(&box[0], xf[0], 0);
        const float angle = uniform(-3.2f, 3.2f);
        const b2Vec2 dir(std::cos(angle), std::sin(angle));
        for (float step = 0;; step += 0.05f) {
            xf[1].p = at + step * dir;
            shape[1]->ComputeAABB(&box[1], xf[1], 0);
            if (!b2TestOverlap(shape[0], 0, shape[1], 0, xf[0], xf[1]) || step > 20) break;
        }
        xf[1].p += uniform(-0.08f, 0.08f) * dir;
        shape[1]->ComputeAABB(&box[1], xf[1], 0);
        const Sure sure = sureOverlap({shape[0], &xf[0], &box[0]}, {shape[1], &xf[1], &box[1]});
        ++cases;
        if (sure == Sure::Unsure) continue;
        ++answered;
        ASSERT_EQ(sure == Sure::Yes, b2TestOverlap(shape[0], 0, shape[1], 0, xf[0], xf[1])) << "case " << i;
    }
    // Most of these are plain, so that the answers above say something.
    EXPECT_GT(answered, cases / 2);
}

}  // namespace
}  // namespace af::detail
