#pragma once
// What Box2D's callbacks see: which pairs may meet, and which began or ended touching.
#include <box2d/box2d.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/physics/detail/records.h"

namespace af::detail {

// Box2D never pairs two fixtures of one b2Body; a body whose triggers ride on a carrier
// keeps that rule across its two.
class OwnFixturesApart final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

// Identifies a touching pair across steps: its two colliders and whether it is a trigger
// contact (a pair that turns into one is a new contact).
inline std::uint64_t keyOf(b2Contact& c) {
    b2Fixture* fa = c.GetFixtureA();
    b2Fixture* fb = c.GetFixtureB();
    std::uint64_t a = recOf(fa).id, b = recOf(fb).id;
    if (a > b) std::swap(a, b);
    return (a << 32) | (b << 1) | ((fa->IsSensor() || fb->IsSensor()) ? 1u : 0u);
}

// Box2D's callbacks only note which pairs began or ended touching; nothing changes in them.
class ContactLog final : public b2ContactListener {
public:
    std::vector<std::uint64_t> begun, ended;
    void BeginContact(b2Contact* c) override;
    void EndContact(b2Contact* c) override;
};

}  // namespace af::detail
