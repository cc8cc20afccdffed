#include "platform/physics/detail/sure_overlap.h"

#include <algorithm>
#include <cmath>

namespace af::detail {

namespace {

// A circle, or a polygon that is a rectangle along the axes where it stands: the shapes
// whose distance is plain arithmetic.
struct Simple {
    bool round = false;
    b2Vec2 centre{0, 0};            // a circle's
    b2Vec2 lower{0, 0}, upper{0, 0};  // a rectangle's corners, its rounding left out
    float radius = 0;               // the circle's, or the polygon's rounding
};

bool simple(const Placed& p, Simple& s) {
    if (p.shape->GetType() == b2Shape::e_circle) {
        const auto& c = *static_cast<const b2CircleShape*>(p.shape);
        s.round = true;
        s.centre = p.xf->p + b2Mul(p.xf->q, c.m_p);
        s.radius = c.m_radius;
        return true;
    }
    if (p.shape->GetType() != b2Shape::e_polygon || p.xf->q.s != 0 || p.xf->q.c != 1) return false;
    const auto& poly = *static_cast<const b2PolygonShape*>(p.shape);
    const b2Vec2* v = poly.m_vertices;
    if (poly.m_count != 4 || v[0].x != v[3].x || v[1].x != v[2].x || v[0].y != v[1].y || v[2].y != v[3].y) return false;
    s.radius = poly.m_radius;
    s.lower = p.box->lowerBound + b2Vec2(s.radius, s.radius);
    s.upper = p.box->upperBound - b2Vec2(s.radius, s.radius);
    return true;
}

// How far apart a rectangle and a point or another rectangle are, 0 where they meet.
float gap(float lo, float hi, float otherLo, float otherHi) { return std::max({0.0f, otherLo - hi, lo - otherHi}); }

}  // namespace

Sure sureOverlap(const Placed& a, const Placed& b) {
    const b2AABB& ba = *a.box;
    const b2AABB& bb = *b.box;
    const float far = std::max({std::abs(ba.lowerBound.x), std::abs(ba.lowerBound.y), std::abs(ba.upperBound.x),
                                std::abs(ba.upperBound.y), std::abs(bb.lowerBound.x), std::abs(bb.lowerBound.y),
                                std::abs(bb.upperBound.x), std::abs(bb.upperBound.y)});
    if (!std::isfinite(far)) return Sure::Unsure;
    // Far wider than the test's own tolerance and what its rounding can stray by here.
    const float margin = 1e-3f + 1e-5f * far;
    // Each shape lies within its box: boxes apart hold shapes apart.
    if (bb.lowerBound.x - ba.upperBound.x > margin || bb.lowerBound.y - ba.upperBound.y > margin ||
        ba.lowerBound.x - bb.upperBound.x > margin || ba.lowerBound.y - bb.upperBound.y > margin)
        return Sure::No;
    Simple sa, sb;
    if (!simple(a, sa) || !simple(b, sb)) return Sure::Unsure;
    float gx, gy;
    if (sa.round && sb.round) {
        gx = sb.centre.x - sa.centre.x;
        gy = sb.centre.y - sa.centre.y;
    } else if (sa.round || sb.round) {
        const Simple& c = sa.round ? sa : sb;
        const Simple& r = sa.round ? sb : sa;
        gx = gap(r.lower.x, r.upper.x, c.centre.x, c.centre.x);
        gy = gap(r.lower.y, r.upper.y, c.centre.y, c.centre.y);
    } else {
        gx = gap(sa.lower.x, sa.upper.x, sb.lower.x, sb.upper.x);
        gy = gap(sa.lower.y, sa.upper.y, sb.lower.y, sb.upper.y);
    }
    const float distance = std::sqrt(gx * gx + gy * gy);
    const float reach = sa.radius + sb.radius;
    if (distance < reach - margin) return Sure::Yes;
    if (distance > reach + margin) return Sure::No;
    return Sure::Unsure;
}

}  // namespace af::detail
