#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace af {

enum class BodyType : unsigned char { Dynamic, Kinematic, Static };

// A 2D rigid body. Behaviours talk to this component only; the physics layer mirrors
// it into the simulation before each step and reads the results back after it.
class PhysicsSystem;

class Body final : public Component {
public:

    BodyType type = BodyType::Dynamic;
    float gravityScale = 1;
    bool fixedRotation = false;

    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; velocityDirty_ = true; }
    float angularVelocity() const { return angularVelocityDeg_; }  // degrees per second
    void setAngularVelocity(float degPerSec) { angularVelocityDeg_ = degPerSec; angularDirty_ = true; }
    // A force along the body's own up axis, applied in the next step.
    void addRelativeForceUp(float force) { pendingForceUp_ += force; }
    // Taken at the next physics step.
    void movePosition(Vec2 p) { pendingMove_ = p; hasPendingMove_ = true; }
    bool hasPendingMove() const { return hasPendingMove_; }
    Vec2 pendingMove() const { return pendingMove_; }
    float pendingForceUp() const { return pendingForceUp_; }

private:
    // Kept by the physics layer.
    friend class PhysicsSystem;
    void* backend = nullptr;
    bool velocityDirty_ = false;
    bool angularDirty_ = false;
    bool hasPendingMove_ = false;
    Vec2 velocity_;
    float angularVelocityDeg_ = 0;
    float pendingForceUp_ = 0;
    Vec2 pendingMove_;
};

enum class ColliderShape { Box, Circle, Polygon };

// A box, circle or polygon on a body's object or on one of its children (offset and
// size in the object's local space, scaled by its world scale).
class Collider final : public Component {
public:

    ColliderShape shape = ColliderShape::Box;
    bool isTrigger = false;
    Vec2 offset;
    Vec2 size{1, 1};              // box
    float radius = 0.5f;          // circle
    std::vector<Vec2> points;     // polygon, counter-clockwise, at most 8

private:
    friend class PhysicsSystem;
    void* backend = nullptr;  // the physics layer's record
};

}  // namespace af
