// Body fields mirrored into the simulation before a step and read back after it.
#include "platform/physics/detail/world.h"

#include <box2d/box2d.h>

#include "platform/physics/detail/chain.h"

namespace af {
using namespace detail;

namespace {

constexpr float kRadToDeg = 1.0f / kDegToRad;

// Scales a dynamic body to a mass of 1, keeping its centre and the shape of its inertia.
void unitMass(b2Body& b) {
    b.ResetMassData();
    b2MassData m;
    b.GetMassData(&m);
    if (m.mass > 0) {
        m.I /= m.mass;
        m.mass = 1;
    } else {
        m.mass = 1;
        m.center.SetZero();
        m.I = 0;
    }
    b.SetMassData(&m);
}

}  // namespace

void PhysicsSystem::World::push(BodyRec& r) {
    b2Body* p = r.primary;
    if (Body* b = r.body) {
        switch (r.type) {
            case BodyType::Dynamic:
                if (b->gravityScale != r.gravityScale) {
                    p->SetGravityScale(b->gravityScale);
                    r.gravityScale = b->gravityScale;
                }
                if (b->fixedRotation != r.fixedRotation) {
                    p->SetFixedRotation(b->fixedRotation);
                    r.fixedRotation = b->fixedRotation;
                    r.massDirty = true;
                }
                if (b->velocityDirty_) p->SetLinearVelocity(toB2(b->velocity_));
                if (b->angularDirty_) p->SetAngularVelocity(b->angularVelocityDeg_ * kDegToRad);
                if (b->pendingForceUp_ != 0) p->ApplyForceToCenter(b->pendingForceUp_ * p->GetWorldVector({0, 1}), true);
                break;
            case BodyType::Kinematic: {
                const b2Vec2 v = toB2(b->velocity_);
                const float w = b->angularVelocityDeg_ * kDegToRad;
                if (p) {
                    p->SetLinearVelocity(v);
                    p->SetAngularVelocity(w);
                } else {
                    r.motion.v = v;
                    r.motion.w = w;
                }
                break;
            }
            case BodyType::Static: break;
        }
        b->velocityDirty_ = b->angularDirty_ = false;
        b->pendingForceUp_ = 0;
    }
    if (r.massDirty) {
        if (r.type == BodyType::Dynamic) unitMass(*p);
        r.massDirty = false;
    }
    r.startPos = r.position();
    r.startAngle = r.angle();
    r.startSpin = p ? p->GetAngularVelocity() : r.motion.w;
    if (Body* b = r.body; b && b->hasPendingMove_) {
        b->hasPendingMove_ = false;
        r.moved = true;
        r.movedTo = toB2(b->pendingMove_);
        r.setTransform(r.movedTo, r.startAngle);
        placed(r);
    }
}

void PhysicsSystem::World::writeBack() {
    // Parents first: a body on a child then ends where the simulation put it, not dragged
    // along by its parent's move as well.
    const std::size_t n = bodies_.size();
    const bool early = n >= kAskFrom;
    for (int depth = 1; depth <= maxDepth_; ++depth)
        for (std::size_t i = 0; i < n; ++i) {
            if (early && i + kAhead < n) ask(bodies_[i + kAhead].get());
            if (early && i + kNextAhead < n) {
                const BodyRec& next = *bodies_[i + kNextAhead];
                if (next.depth == depth && next.object) ask(next.object);
            }
            BodyRec& up = *bodies_[i];
            if (up.depth == depth && !up.dead && up.enabled) writeBack(up);
        }
}

void PhysicsSystem::World::writeBack(BodyRec& r) {
    // A step that takes a move ends where the move put the body; its speed carries it on
    // from the next step.
    if (r.moved) {
        r.moved = false;
        r.setTransform(r.movedTo, r.angle());
        placed(r);
    }
    const b2Vec2 pos = r.position();
    const float angle = r.angle();
    // Only what moved is written: an object that did not move keeps following its
    // parent, and its body is placed there at the next step.
    if (pos != r.startPos || angle != r.startAngle) {
        SceneObject& o = *r.object;
        if (pos != r.startPos) o.setPosition({pos.x, pos.y, o.position().z});
        if (angle != r.startAngle) o.setRotation(angle * kRadToDeg);
        r.chain = chainOf(o, nullptr).hash;
    }
    // Kinematic velocities stay as the game set them.
    if (r.body && r.type == BodyType::Dynamic) {
        const b2Vec2 v = r.primary->GetLinearVelocity();
        r.body->velocity_ = {v.x, v.y};
        const float w = r.primary->GetAngularVelocity();
        if (w != r.startSpin) r.body->angularVelocityDeg_ = w * kRadToDeg;
    }
}

}  // namespace af
