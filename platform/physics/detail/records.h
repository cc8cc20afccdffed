#pragma once
// The world's records of each Body and Collider, and how a fixture leads back to its record.
#include <box2d/box2d.h>

#include <cstdint>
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

struct ColliderRec {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    std::uint32_t id = 0;       // renewed whenever it stops taking part, so a return is a new contact
    BodyRec* owner = nullptr;
    b2Fixture* fixture = nullptr;     // a solid collider, in Box2D's world
    int proxy = b2_nullNode;          // in the world's own broad phase
    std::uint32_t stamp = 0;          // of the proxy: a new one for each proxy made
    PolygonShape polygon;             // a trigger's shape, in its body's frame
    b2CircleShape circle;
    bool round = false;
    b2AABB box{b2Vec2(0, 0), b2Vec2(0, 0)};  // holds the shape where it is now
    b2Transform lastXf{b2Vec2(0, 0), b2Rot(0)};  // where its box was last put, and that
    b2AABB lastBox{b2Vec2(0, 0), b2Vec2(0, 0)};  // box before any sweep
    bool stood = false;                          // and it stood still then
    std::uint64_t chain = 0;    // from its object up to the owner's object
    // Who hears its contacts, fixed when it is homed.
    ObjectKey objectKey, bodyKey;
    Ref<SceneObject> bodyObject;  // the body's object where it is not the collider's own
    bool rehome = true;
    bool dirty = true;
    bool dead = false;
    bool warned = false;
    // What the fixture was built from.
    ColliderShape shape = ColliderShape::Box;
    bool trigger = false;
    Vec2 offset, size;
    float radius = 0;
    std::vector<Vec2> points;

    bool inWorld() const { return fixture || proxy != b2_nullNode; }
    const b2Shape& b2shape() const { return round ? static_cast<const b2Shape&>(circle) : polygon; }

    void reset() {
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

struct BodyRec {
    Body* body = nullptr;       // null: the static body of a collider that has none
    Ref<Body> ref;
    SceneObject* object = nullptr;
    std::vector<ColliderRec*> colliders;
    b2Body* primary = nullptr;  // null where it moves itself
    Motion motion;              // a kinematic or static body with only triggers moves itself
    BodyType type = BodyType::Static;  // as built
    bool built = false;
    bool ownMotion = false;
    bool carried = false;       // kinematic or static with solid colliders and triggers too
    BodyRec* newer = nullptr;   // in the order the simulation's bodies were made
    BodyRec* older = nullptr;
    b2Vec2 c0{0, 0};            // its centre and angle at the start of the step
    float a0 = 0;
    bool enabled = false;
    bool dead = false;
    bool massDirty = false;
    std::uint64_t chain = 0;    // the object's chain when it and the simulation last agreed
    int depth = 0;              // of its object in the hierarchy
    Vec3 scale;                 // the object's world scale its colliders were built at
    b2Vec2 startPos{0, 0};      // pose and spin before the step, pending moves not yet taken
    float startAngle = 0;
    float startSpin = 0;
    bool moved = false;         // took a pending move in this step
    b2Vec2 movedTo{0, 0};
    float gravityScale = 1;
    bool fixedRotation = false;

    const b2Transform& transform() const { return primary ? primary->GetTransform() : motion.xf; }
    b2Vec2 position() const { return primary ? primary->GetPosition() : motion.xf.p; }
    float angle() const { return primary ? primary->GetAngle() : motion.sweep.a; }
    void setTransform(b2Vec2 p, float a) {
        if (primary) primary->SetTransform(p, a);
        else motion.setTransform(p, a);
    }

    void reset() {
        std::vector<ColliderRec*> keep = std::move(colliders);
        keep.clear();
        *this = BodyRec{};
        colliders = std::move(keep);
    }
};

inline ColliderRec& recOf(b2Fixture* f) { return *reinterpret_cast<ColliderRec*>(f->GetUserData().pointer); }

}  // namespace af::detail
