#pragma once
// Where two shapes plainly touch or plainly do not, what Box2D's overlap test would say of
// them, without its search for the closest points: a pair within a hair of touching is
// still left to that test. Of a busy step, the search was a tenth.
#include <box2d/box2d.h>

namespace af::detail {

enum class Sure : unsigned char { No, Yes, Unsure };

// A shape where it stands, and its box there (radius included, as Box2D's boxes are).
struct Placed {
    const b2Shape* shape;
    const b2Transform* xf;
    const b2AABB* box;
};

Sure sureOverlap(const Placed& a, const Placed& b);

}  // namespace af::detail
