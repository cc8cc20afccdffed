#pragma once
// What Box2D's callbacks see: which pairs of solid colliders began or ended touching.
#include <box2d/box2d.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/physics/detail/records.h"

namespace af::detail {

// Identifies a touching pair across steps: its two colliders and whether it is a trigger
// contact (a pair that turns into one is a new contact).
inline std::uint64_t keyOf(std::uint64_t idA, std::uint64_t idB, bool trigger) {
    if (idA > idB) std::swap(idA, idB);
    return (idA << 32) | (idB << 1) | (trigger ? 1u : 0u);
}
inline std::uint64_t keyOf(b2Contact& c) { return keyOf(recOf(c.GetFixtureA()).id, recOf(c.GetFixtureB()).id, false); }

// Box2D's callbacks only note which pairs began or ended touching; nothing changes in them.
class ContactLog final : public b2ContactListener {
public:
    std::vector<std::uint64_t> begun, ended;
    void BeginContact(b2Contact* c) override;
    void EndContact(b2Contact* c) override;
};

}  // namespace af::detail
