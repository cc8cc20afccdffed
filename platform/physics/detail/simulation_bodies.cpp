// The Box2D bodies of each record, and the motion of those without one, kept in step with the scene.
#include "platform/physics/detail/world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>

#include "platform/physics/detail/chain.h"

// Triggers are not Box2D fixtures: Box2D only pairs fixtures when one of their bodies is
// dynamic, and triggers must meet whatever they touch, so the world finds their contacts
// itself (triggers.cpp). A kinematic or static body with only triggers then needs nothing
// of Box2D and moves itself (Motion), and so does one with no collider at all, as Box2D
// moved it; any other body is a Box2D body of its own type, its triggers following its
// transform.

namespace af {
using namespace detail;

void PhysicsSystem::World::sync() {
    // What was retired since the last step goes back to the spares in the same passes.
    sweep(
        bodies_, spareBodies_,
        [&](BodyRec& r) {
            if (r.body && (r.body->destroyed() || r.object->destroyed())) retireBody(r);
        },
        [](const BodyRec& r) {
            if (r.body) askOne(r.body);
            if (r.object) askOne(r.object);
        });
    sweep(
        colliders_, spareColliders_, [&](ColliderRec& cr) { checkCollider(cr); },
        [](const ColliderRec& cr) {
            if (cr.collider) ask(cr.collider);
        });
    const std::size_t n = bodies_.size();
    const bool early = n >= kAskFrom;
    for (std::size_t i = 0; i < n; ++i) {
        if (early && i + kAhead < n) ask(bodies_[i + kAhead].get());
        if (early && i + kNextAhead < n) {
            const BodyRec& next = *bodies_[i + kNextAhead];
            if (next.object) ask(next.object);
            if (next.body) ask(next.body);
            if (!next.colliders.empty()) askOne(*next.colliders.begin());
        }
        if (!bodies_[i]->dead) prepare(*bodies_[i]);
    }
}

void PhysicsSystem::World::checkCollider(ColliderRec& cr) {
    Collider& c = *cr.collider;
    SceneObject& o = c.object();
    if (c.destroyed() || o.destroyed()) {
        retireCollider(cr);
        return;
    }
    if (cr.owner && !cr.rehome) {
        if (!cr.onOwnerObject) {
            // On a child: moved within the body, re-parented, or a body put in between.
            const Chain ch = chainOf(o, cr.owner->object);
            if (!ch.reached || ch.hash != cr.chain) cr.rehome = true;
        } else if (cr.ownStatic && chainOf(o, nullptr).hash != cr.owner->chain && nearestBody(o)) {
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
    // Checked this step: one not dirty was built as its collider now is.
    for (const ColliderRec* cr : r.colliders)
        ((cr->dirty ? cr->collider->isTrigger : cr->trigger) ? trigger : solid) = true;
    const bool ownMotion = type != BodyType::Dynamic && trigger && !solid;
    const bool carried = type != BodyType::Dynamic && trigger && solid;
    const bool empty = type != BodyType::Dynamic && !trigger && !solid;
    const Chain ch = chainOf(o, nullptr);
    r.depth = ch.length;
    maxDepth_ = std::max(maxDepth_, ch.length);
    if (!r.built || type != r.type || ownMotion != r.ownMotion || carried != r.carried || empty != r.empty) {
        rebuild(r, type, ownMotion, carried, empty);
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

void PhysicsSystem::World::rebuild(BodyRec& r, BodyType type, bool ownMotion, bool carried, bool empty) {
    for (ColliderRec* cr : r.colliders) {
        destroyFixture(*cr);
        cr->dirty = true;
    }
    if (r.primary) world_.DestroyBody(r.primary);
    r.primary = nullptr;
    const SceneObject& o = *r.object;
    const Body* b = r.body;
    const Vec3 p = o.position();
    const float angle = o.rotation() * kDegToRad;
    const b2Vec2 v = (b && type != BodyType::Static) ? toB2(b->velocity_) : b2Vec2(0, 0);
    const float w = (b && type != BodyType::Static) ? b->angularVelocityDeg_ * kDegToRad : 0;
    if (ownMotion || empty) {
        r.motion.start({p.x, p.y}, angle);
        r.motion.v = v;
        r.motion.w = w;
    } else {
        b2BodyDef d;
        d.type = type == BodyType::Dynamic    ? b2_dynamicBody
                 : type == BodyType::Kinematic ? b2_kinematicBody
                                               : b2_staticBody;
        d.position.Set(p.x, p.y);
        d.angle = angle;
        d.allowSleep = false;
        d.userData.pointer = reinterpret_cast<std::uintptr_t>(&r);
        d.linearVelocity = v;
        d.angularVelocity = w;
        d.gravityScale = (b && type == BodyType::Dynamic) ? b->gravityScale : 0;
        d.fixedRotation = b && type == BodyType::Dynamic && b->fixedRotation;
        r.primary = world_.CreateBody(&d);
    }
    r.built = true;
    r.type = type;
    r.ownMotion = ownMotion;
    r.carried = carried;
    r.empty = empty;
    linkNewest(r);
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
    r.setTransform({p.x, p.y}, a);
    placed(r);
}

void PhysicsSystem::World::enable(BodyRec& r) {
    if (r.enabled || !r.built) return;
    if (r.primary) r.primary->SetEnabled(true);
    r.enabled = true;
}

void PhysicsSystem::World::disable(BodyRec& r) {
    for (ColliderRec* cr : r.colliders) leave(*cr);
    if (!r.enabled || !r.built) return;
    if (r.primary) r.primary->SetEnabled(false);
    r.enabled = false;
}

void PhysicsSystem::World::linkNewest(BodyRec& r) {
    unlink(r);
    r.slot = static_cast<std::uint32_t>(order_.size());
    order_.push_back(&r);
}

void PhysicsSystem::World::unlink(BodyRec& r) {
    if (r.slot == kUnlinked) return;
    order_[r.slot] = nullptr;
    r.slot = kUnlinked;
}

}  // namespace af
