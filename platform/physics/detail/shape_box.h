#pragma once
// The box of a circle or a polygon where it stands, as Box2D's shapes compute theirs, to
// the last bit, without a call through the shape: a step takes one or two for every
// collider that moves.
#include <box2d/box2d.h>

namespace af::detail {

inline void circleBox(b2AABB& box, const b2Vec2& centre, float radius, const b2Transform& xf) {
    const b2Vec2 p = xf.p + b2Mul(xf.q, centre);
    box.lowerBound.Set(p.x - radius, p.y - radius);
    box.upperBound.Set(p.x + radius, p.y + radius);
}

inline void polygonBox(b2AABB& box, const b2PolygonShape& poly, const b2Transform& xf) {
    b2Vec2 lower = b2Mul(xf, poly.m_vertices[0]);
    b2Vec2 upper = lower;
    for (int32 i = 1; i < poly.m_count; ++i) {
        const b2Vec2 v = b2Mul(xf, poly.m_vertices[i]);
        lower = b2Min(lower, v);
        upper = b2Max(upper, v);
    }
    const b2Vec2 r(poly.m_radius, poly.m_radius);
    box.lowerBound = lower - r;
    box.upperBound = upper + r;
}

}  // namespace af::detail
