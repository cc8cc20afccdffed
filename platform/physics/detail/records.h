#pragma once
// The world's records of each Body and Collider, and how a fixture leads back to its record.
#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/body.h"
#include "platform/physics/detail/motion.h"

namespace af::detail {

// Names an object without reaching it: what a handle to it holds.
struct ObjectKey {
    std::uint32_t index = UINT32_MAX, generation = 0;
    static ObjectKey of(const SceneObject* o) {
        return o ? ObjectKey{o->handleIndex(), o->handleGeneration()} : ObjectKey{};
    }
};

struct BodyRec;

// Box2D leaves a polygon's corners unset until it is given some; a record is copied whole.
struct PolygonShape : b2PolygonShape {
    PolygonShape() {
        for (int i = 0; i < b2_maxPolygonVertices; ++i) {
            m_vertices[i].SetZero();
            m_normals[i].SetZero();
        }
    }
    PolygonShape& operator=(const b2PolygonShape& p) {
        b2PolygonShape::operator=(p);
        return *this;
    }
};

// Records are laid out for the step, which visits every one of them: what it reads of
// each comes first, in as few cache lines as it fits, and what only making, contacts or
// rare changes need comes last.
struct alignas(64) ColliderRec {
    // Read by every step's checks.
    Collider* collider = nullptr;
    BodyRec* owner = nullptr;
    b2Fixture* fixture = nullptr;     // a solid collider, in Box2D's world
    int proxy = b2_nullNode;          // in the world's own broad phase
    std::uint32_t stamp = 0;          // of the proxy: a new one for each proxy made
    // What the fixture was built from.
    Vec2 offset, size;
    float radius = 0;
    ColliderShape shape = ColliderShape::Box;
    bool trigger = false;
    bool rehome = true;
    bool dirty = true;
    bool dead = false;
    // Fixed when it is homed: on its owner's own object, and that owner a static body of
    // its own making.
    bool onOwnerObject = false;
    bool ownStatic = false;

    // Read and written as its box moves.
    b2AABB box{b2Vec2(0, 0), b2Vec2(0, 0)};  // holds the shape where it is now
    b2Transform lastXf{b2Vec2(0, 0), b2Rot(0)};  // where its box was last put, and that
    b2AABB lastBox{b2Vec2(0, 0), b2Vec2(0, 0)};  // box before any sweep
    // A trigger's circle, in its body's frame: its centre and radius only, as a whole
    // shape would not fit beside its box (shapeOf makes the shape).
    b2Vec2 circleAt{0, 0};
    float circleRadius = 0;
    bool round = false;
    bool stood = false;                          // and it stood still then
    bool warned = false;

    std::uint32_t id = 0;       // renewed whenever it stops taking part, so a return is a new contact
    std::uint64_t chain = 0;    // from its object up to the owner's object
    // Who hears its contacts, fixed when it is homed.
    ObjectKey objectKey, bodyKey;
    Ref<Collider> ref;
    Ref<SceneObject> bodyObject;  // the body's object where it is not the collider's own
    std::vector<Vec2> points;
    // A trigger's shape, in its body's frame, where it is not round: kept apart, as most
    // triggers are circles and would carry its lines for nothing. The world lends it.
    std::unique_ptr<PolygonShape> polygon;

    bool inWorld() const { return fixture || proxy != b2_nullNode; }

    // The polygon, if any, must have been given back to the world first.
    void reset() {
        assert(!polygon);
        std::vector<Vec2> keep = std::move(points);
        keep.clear();
        *this = ColliderRec{};
        points = std::move(keep);
    }
    bool builtFrom(const Collider& c) const {
        if (shape != c.shape || trigger != c.isTrigger || !(offset == c.offset)) return false;
        switch (c.shape) {
            case ColliderShape::Box: return size == c.size;
            case ColliderShape::Circle: return radius == c.radius;
            case ColliderShape::Polygon: return points == c.points;
        }
        return false;
    }
    void remember(const Collider& c) {
        shape = c.shape;
        trigger = c.isTrigger;
        offset = c.offset;
        size = c.size;
        radius = c.radius;
        if (c.shape == ColliderShape::Polygon && points != c.points) points = c.points;
    }
};

// A body's colliders in the order they joined it: the usual one inside the record, more
// in a block of their own, kept for the record's next use.
class ColliderList {
public:
    ColliderList() = default;
    ColliderList(ColliderList&& o) noexcept { take(o); }
    ColliderList& operator=(ColliderList&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ~ColliderList() { release(); }

    ColliderRec** begin() { return data(); }
    ColliderRec** end() { return data() + size_; }
    ColliderRec* const* begin() const { return data(); }
    ColliderRec* const* end() const { return data() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void push_back(ColliderRec* c) {
        if (size_ == capacity_) grow();
        data()[size_++] = c;
    }
    void erase(const ColliderRec* c) {
        ColliderRec** d = data();
        std::uint32_t keep = 0;
        for (std::uint32_t i = 0; i < size_; ++i)
            if (d[i] != c) d[keep++] = d[i];
        size_ = keep;
    }
    void clear() { size_ = 0; }

private:
    bool inside() const { return capacity_ == 1; }
    ColliderRec** data() { return inside() ? &one_ : many_; }
    ColliderRec* const* data() const { return inside() ? &one_ : many_; }
    void grow() {
        const std::uint32_t room = 2 * capacity_;
        auto* block = new ColliderRec*[room];
        std::copy(begin(), end(), block);
        release();
        many_ = block;
        capacity_ = room;
    }
    void release() {
        if (!inside()) delete[] many_;
        one_ = nullptr;
        capacity_ = 1;
    }
    void take(ColliderList& o) {
        if (o.inside()) one_ = o.one_;
        else many_ = o.many_;
        size_ = o.size_;
        capacity_ = o.capacity_;
        o.one_ = nullptr;
        o.size_ = 0;
        o.capacity_ = 1;
    }

    union {
        ColliderRec* one_ = nullptr;
        ColliderRec** many_;
    };
    std::uint32_t size_ = 0, capacity_ = 1;
};

inline constexpr std::uint32_t kUnlinked = UINT32_MAX;

struct alignas(64) BodyRec {
    // Read by every step's checks and passes.
    Body* body = nullptr;       // null: the static body of a collider that has none
    SceneObject* object = nullptr;
    b2Body* primary = nullptr;  // null where it moves itself
    ColliderList colliders;
    std::uint64_t chain = 0;    // the object's chain when it and the simulation last agreed
    std::uint32_t slot = kUnlinked;  // in the world's list of the simulation's bodies
    int depth = 0;              // of its object in the hierarchy
    BodyType type = BodyType::Static;  // as built
    bool dead = false;
    bool ownMotion = false;
    bool empty = false;         // kinematic or static with no collider: moves itself as Box2D's did
    bool carried = false;       // kinematic or static with solid colliders and triggers too
    bool enabled = false;
    bool built = false;
    bool massDirty = false;
    bool moved = false;         // took a pending move in this step
    // Read as it moves.
    Motion motion;              // a kinematic or static body with only triggers, or none, moves itself
    b2Vec2 startPos{0, 0};      // pose before the step, pending moves not yet taken
    float startAngle = 0;

    // Read only for bodies of Box2D's, or when one is made, moved or changed.
    float startSpin = 0;
    b2Vec2 c0{0, 0};            // its centre and angle at the start of the step
    float a0 = 0;
    b2Vec2 movedTo{0, 0};
    float gravityScale = 1;
    bool fixedRotation = false;
    Vec3 scale;                 // the object's world scale its colliders were built at
    Ref<Body> ref;

    const b2Transform& transform() const { return primary ? primary->GetTransform() : motion.xf; }
    b2Vec2 position() const { return primary ? primary->GetPosition() : motion.xf.p; }
    float angle() const { return primary ? primary->GetAngle() : motion.a; }
    void setTransform(b2Vec2 p, float a) {
        if (primary) primary->SetTransform(p, a);
        else motion.setTransform(p, a);
    }

    void reset() {
        ColliderList keep = std::move(colliders);
        keep.clear();
        *this = BodyRec{};
        colliders = std::move(keep);
    }
};

inline ColliderRec& recOf(b2Fixture* f) { return *reinterpret_cast<ColliderRec*>(f->GetUserData().pointer); }

}  // namespace af::detail
