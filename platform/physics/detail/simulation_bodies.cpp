// The Box2D bodies of each record, the trigger stand-ins included, kept in step with the scene.
#include "platform/physics/detail/world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>

#include "platform/physics/detail/chain.h"

// Why kinematic and static bodies are not always what they say in Box2D: Box2D only pairs
// fixtures when at least one of their bodies is dynamic, so a kinematic shot would never
// meet a kinematic or static trigger. Triggers must meet whatever they touch, so the
// triggers of a kinematic or static body ride on a dynamic body instead: with no gravity,
// no mass and only sensors it is never pushed, and the velocity we set each step moves it
// exactly as Box2D moves a kinematic body (the same position integration, no damping).
// A body with only triggers is that dynamic stand-in itself; one that also has solid
// colliders keeps its true type for them (a kinematic body must push dynamic ones) and
// carries its triggers on a second, stand-in body that moves with it.

namespace af {
using namespace detail;

void PhysicsSystem::World::sync() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        BodyRec& r = *bodies_[i];
        if (!r.dead && r.body && (r.body->destroyed() || r.object->destroyed())) retireBody(r);
    }
    for (std::size_t i = 0; i < colliders_.size(); ++i)
        if (!colliders_[i]->dead) checkCollider(*colliders_[i]);
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (!bodies_[i]->dead) prepare(*bodies_[i]);
}

void PhysicsSystem::World::checkCollider(ColliderRec& cr) {
    Collider& c = *cr.collider;
    SceneObject& o = c.object();
    if (c.destroyed() || o.destroyed()) {
        retireCollider(cr);
        return;
    }
    if (cr.owner && !cr.rehome) {
        const BodyRec& owner = *cr.owner;
        if (&o != owner.object) {
            // On a child: moved within the body, re-parented, or a body put in between.
            const Chain ch = chainOf(o, owner.object);
            if (!ch.reached || ch.hash != cr.chain) cr.rehome = true;
        } else if (!owner.body && chainOf(o, nullptr).hash != owner.chain && nearestBody(o)) {
            cr.rehome = true;  // its own static body, and it was re-parented under a body
        }
    }
    if (cr.rehome || !cr.owner) home(cr);
    if (!cr.dirty && !cr.builtFrom(c)) cr.dirty = true;
}

void PhysicsSystem::World::prepare(BodyRec& r) {
    SceneObject& o = *r.object;
    Body* b = r.body;
    if (o.destroyed() || !o.activeInHierarchy()) {
        disable(r);
        if (b) {
            b->hasPendingMove_ = false;
            b->pendingForceUp_ = 0;
        }
        return;
    }
    const BodyType type = b ? b->type : BodyType::Static;
    bool solid = false, trigger = false;
    for (const ColliderRec* cr : r.colliders) (cr->collider->isTrigger ? trigger : solid) = true;
    const bool standIn = type != BodyType::Dynamic && trigger && !solid;
    const bool carrier = type != BodyType::Dynamic && trigger && solid;
    const Chain ch = chainOf(o, nullptr);
    r.depth = ch.length;
    maxDepth_ = std::max(maxDepth_, ch.length);
    if (!r.primary || type != r.type || standIn != r.standIn || carrier != (r.carrier != nullptr)) {
        rebuild(r, type, standIn, carrier);
        r.chain = ch.hash;
    } else {
        enable(r);
        if (ch.hash != r.chain) {
            place(r);
            r.chain = ch.hash;
            const Vec3 s = o.lossyScale();
            if (!(s == r.scale)) {
                r.scale = s;
                for (ColliderRec* cr : r.colliders) cr->dirty = true;
            }
        }
    }
    for (ColliderRec* cr : r.colliders) syncFixture(r, *cr);
    push(r);
}

void PhysicsSystem::World::rebuild(BodyRec& r, BodyType type, bool standIn, bool carrier) {
    for (ColliderRec* cr : r.colliders) {
        destroyFixture(*cr);
        cr->dirty = true;
    }
    if (r.carrier) world_.DestroyBody(r.carrier);
    if (r.primary) world_.DestroyBody(r.primary);
    const SceneObject& o = *r.object;
    const Body* b = r.body;
    const Vec3 p = o.position();
    b2BodyDef d;
    d.type = (type == BodyType::Dynamic || standIn) ? b2_dynamicBody
             : type == BodyType::Kinematic           ? b2_kinematicBody
                                                     : b2_staticBody;
    d.position.Set(p.x, p.y);
    d.angle = o.rotation() * kDegToRad;
    d.allowSleep = false;
    d.userData.pointer = reinterpret_cast<std::uintptr_t>(&r);
    if (b && type != BodyType::Static) {
        d.linearVelocity = toB2(b->velocity_);
        d.angularVelocity = b->angularVelocityDeg_ * kDegToRad;
    }
    d.gravityScale = (b && type == BodyType::Dynamic) ? b->gravityScale : 0;
    d.fixedRotation = b && type == BodyType::Dynamic && b->fixedRotation;
    r.primary = world_.CreateBody(&d);
    r.carrier = nullptr;
    if (carrier) {
        d.type = b2_dynamicBody;
        d.gravityScale = 0;
        d.fixedRotation = false;
        r.carrier = world_.CreateBody(&d);
    }
    r.type = type;
    r.standIn = standIn;
    r.enabled = true;
    r.gravityScale = b ? b->gravityScale : 0;
    r.fixedRotation = b && b->fixedRotation;
    r.scale = o.lossyScale();
    r.massDirty = true;
}

// SetTransform has Box2D look for new pairs before this step's contacts are updated, so
// they already see the body where it was put.
void PhysicsSystem::World::place(BodyRec& r) {
    const Vec3 p = r.object->position();
    const float a = r.object->rotation() * kDegToRad;
    r.primary->SetTransform({p.x, p.y}, a);
    if (r.carrier) r.carrier->SetTransform({p.x, p.y}, a);
}

void PhysicsSystem::World::enable(BodyRec& r) {
    if (r.enabled || !r.primary) return;
    r.primary->SetEnabled(true);
    if (r.carrier) r.carrier->SetEnabled(true);
    r.enabled = true;
}

void PhysicsSystem::World::disable(BodyRec& r) {
    for (ColliderRec* cr : r.colliders) leave(*cr);
    if (!r.enabled || !r.primary) return;
    r.primary->SetEnabled(false);
    if (r.carrier) r.carrier->SetEnabled(false);
    r.enabled = false;
}

}  // namespace af
