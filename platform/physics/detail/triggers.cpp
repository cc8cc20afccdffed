// Trigger contacts, found by the world itself rather than by Box2D's solver. Box2D's
// world used to hold every trigger, on a dynamic body of its own, and found their contacts
// in its broad phase: which pairs it found first depended on that broad phase's tree, and
// the order contacts are told in on which was found first. So the world keeps a broad
// phase of its own (Box2D's, see pair_finder.h) of every collider, triggers and solids,
// and moves its boxes by the same steps and in the same order as Box2D's world did; it
// makes a contact for each new pair with a trigger as Box2D did, and tests it as Box2D
// tested a sensor contact, b2TestOverlap at the transforms the step starts from. Solid
// pairs stay Box2D's.
#include "platform/physics/detail/world.h"
#include "platform/physics/detail/shape_box.h"
#include "platform/physics/detail/sure_overlap.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace af {
using namespace detail;

namespace {

// Boxes this much apart cannot hold shapes that Box2D's overlap test (which allows a
// millionth) calls touching.
constexpr float kNear = b2_linearSlop;

bool near(const b2AABB& a, const b2AABB& b) {
    return a.lowerBound.x - kNear <= b.upperBound.x && b.lowerBound.x - kNear <= a.upperBound.x &&
           a.lowerBound.y - kNear <= b.upperBound.y && b.lowerBound.y - kNear <= a.upperBound.y;
}

// A trigger's circle is filled into `circle`, which must outlive the use of the shape.
const b2Shape& shapeOf(const ColliderRec& cr, b2CircleShape& circle) {
    if (!cr.trigger) return *cr.fixture->GetShape();
    if (!cr.round) return *cr.polygon;
    circle.m_p = cr.circleAt;
    circle.m_radius = cr.circleRadius;
    return circle;
}

void boxOf(const ColliderRec& cr, const b2Transform& xf, b2AABB& box) {
    if (!cr.trigger) cr.fixture->GetShape()->ComputeAABB(&box, xf, 0);
    else if (cr.round) circleBox(box, cr.circleAt, cr.circleRadius, xf);
    else polygonBox(box, *cr.polygon, xf);
}

bool same(const b2Transform& a, const b2Transform& b) {
    return std::memcmp(&a, &b, sizeof(b2Transform)) == 0;
}

std::uint64_t stampKey(const ColliderRec& a, const ColliderRec& b) {
    std::uint64_t x = a.stamp, y = b.stamp;
    if (x > y) std::swap(x, y);
    return (x << 32) | y;
}

// Box2D's old bodies moved in its step: all but static ones, the stand-ins and carriers
// of triggers included. The carrier of a kinematic or static body's triggers was made
// just after the body itself, so it came first.
bool movedInStep(const BodyRec& r) { return r.ownMotion || r.type != BodyType::Static; }

// q for angle a0, where `now` was made from the angle a; Box2D makes a body's rotation
// from its angle and nothing else.
void setRotation(b2Rot& q, float a0, float a, const b2Rot& now) {
    if (std::bit_cast<std::uint32_t>(a0) == std::bit_cast<std::uint32_t>(a)) q = now;
    else q.Set(a0);
}

}  // namespace

void PhysicsSystem::World::createProxy(ColliderRec& cr, const b2Transform& xf) {
    boxOf(cr, xf, cr.box);
    cr.proxy = broadPhase_.createProxy(cr.box, &cr);
    cr.stamp = nextStamp_++;
    cr.lastXf = xf;
    cr.lastBox = cr.box;
    cr.stood = false;
}

void PhysicsSystem::World::destroyProxy(ColliderRec& cr) {
    broadPhase_.destroyProxy(cr.proxy);
    cr.proxy = b2_nullNode;
}

// The colliders of one of Box2D's old bodies, newest first as a body kept its fixtures:
// a carrier's triggers, or the rest.
template <class F>
void PhysicsSystem::World::forFixtures(BodyRec& r, bool triggers, F&& f) {
    auto mine = [&](const ColliderRec* cr) { return cr->proxy != b2_nullNode && (!r.carried || cr->trigger == triggers); };
    // Taken in turn, newest first: a body has few colliders.
    std::uint32_t below = UINT32_MAX;
    for (;;) {
        ColliderRec* next = nullptr;
        for (ColliderRec* cr : r.colliders)
            if (mine(cr) && cr->stamp < below && (!next || cr->stamp > next->stamp)) next = cr;
        if (!next) return;
        below = next->stamp;
        f(*next);
    }
}

// What SetTransform did to the boxes: each put where the body now is.
void PhysicsSystem::World::placed(BodyRec& r) {
    const b2Transform& xf = r.transform();
    auto place = [&](ColliderRec& cr) { synchronize(cr, xf, xf); };
    forFixtures(r, false, place);
    if (r.carried) forFixtures(r, true, place);
}

void PhysicsSystem::World::synchronize(ColliderRec& cr, const b2Transform& xf1, const b2Transform& xf2) {
    // Standing where it stood at the last move, the box would move by nothing again.
    const bool stands = same(xf1, xf2);
    if (stands && cr.stood && same(xf2, cr.lastXf)) return;
    b2AABB aabb1, aabb2;
    if (same(xf1, cr.lastXf)) aabb1 = cr.lastBox;
    else boxOf(cr, xf1, aabb1);
    if (stands) aabb2 = aabb1;
    else boxOf(cr, xf2, aabb2);
    cr.stood = stands;
    cr.lastXf = xf2;
    cr.lastBox = aabb2;
    cr.box.Combine(aabb1, aabb2);
    broadPhase_.moveProxy(cr.proxy, cr.box, aabb2.GetCenter() - aabb1.GetCenter());
}

// The holes left in the list by bodies that went are closed in the same pass.
void PhysicsSystem::World::recordStart() {
    std::uint32_t keep = 0;
    const std::size_t n = order_.size();
    const bool early = n >= kAskFrom;
    for (std::size_t i = 0; i < n; ++i) {
        if (early && i + kAhead < n && order_[i + kAhead]) askOne(order_[i + kAhead]);
        BodyRec* r = order_[i];
        if (!r) continue;
        r->slot = keep;
        order_[keep++] = r;
        if (r->primary) {
            r->c0 = r->primary->GetWorldCenter();
            r->a0 = r->primary->GetAngle();
        }
    }
    order_.resize(keep);
}

// After Box2D's step, in the order of its list of bodies (the newest first): a body that
// moves itself takes the step Box2D's bodies took, then the boxes of what moved follow.
void PhysicsSystem::World::synchronize(float dt) {
    const b2Vec2 g = world_.GetGravity();
    const bool early = order_.size() >= kAskFrom;
    for (std::size_t i = order_.size(); i-- > 0;) {
        if (early) {
            if (i >= kAhead && order_[i - kAhead]) ask(order_[i - kAhead]);
            if (i >= kNextAhead && order_[i - kNextAhead])
                for (const ColliderRec* cr : order_[i - kNextAhead]->colliders) ask(cr);
            if (i >= kLastAhead && order_[i - kLastAhead])
                for (const ColliderRec* cr : order_[i - kLastAhead]->colliders)
                    if (cr->proxy != b2_nullNode) askOne(&broadPhase_.fatBox(cr->proxy));
        }
        BodyRec* r = order_[i];
        if (!r || !r->enabled) continue;
        if (!r->primary) {
            if (!r->empty) r->motion.step(dt, g);
            else if (r->type == BodyType::Kinematic) r->motion.drift(dt);
        }
        if (!movedInStep(*r) && !r->carried) continue;
        // The rotation a body started the step with is the one it has unless it turned:
        // taken from the sine and cosine already at hand, not made again.
        const b2Transform& xf2 = r->transform();
        b2Transform xf1;
        if (r->primary) {
            setRotation(xf1.q, r->a0, r->primary->GetAngle(), xf2.q);
            xf1.p = r->c0 - b2Mul(xf1.q, r->primary->GetLocalCenter());
        } else {
            setRotation(xf1.q, r->motion.a0, r->motion.a, xf2.q);
            xf1.p = r->motion.c0 - b2Mul(xf1.q, Motion::localCenter());
        }
        auto sync = [&](ColliderRec& cr) { synchronize(cr, xf1, xf2); };
        if (r->carried) forFixtures(*r, true, sync);
        if (movedInStep(*r)) forFixtures(*r, false, sync);
    }
}

void PhysicsSystem::World::findNewContacts() {
    broadPhase_.updatePairs(
        [this](void* a, void* b) { addPair(*static_cast<ColliderRec*>(a), *static_cast<ColliderRec*>(b)); });
}

void PhysicsSystem::World::addPair(ColliderRec& a, ColliderRec& b) {
    if (a.owner == b.owner) return;          // one body, or a body and the carrier of its triggers
    if (!a.trigger && !b.trigger) return;    // Box2D's own
    if (!contactKeys_.insert(stampKey(a, b))) return;
    // Box2D's contacts test a polygon before a circle.
    b2CircleShape ca, cb;
    const bool swap =
        shapeOf(a, ca).GetType() == b2Shape::e_circle && shapeOf(b, cb).GetType() == b2Shape::e_polygon;
    ColliderRec& first = swap ? b : a;
    ColliderRec& second = swap ? a : b;
    contacts_.push_back({&first, &second, first.stamp, second.stamp});
}

void PhysicsSystem::World::findTriggerTouches() {
    touching_.clear();
    std::size_t keep = 0;
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        const Contact c = contacts_[i];
        const bool live = c.a->stamp == c.stampA && c.b->stamp == c.stampB && c.a->proxy != b2_nullNode &&
                          c.b->proxy != b2_nullNode && broadPhase_.overlap(c.a->proxy, c.b->proxy);
        if (!live) {
            contactKeys_.erase((std::uint64_t{std::min(c.stampA, c.stampB)} << 32) | std::max(c.stampA, c.stampB));
            continue;
        }
        contacts_[keep++] = c;
    }
    contacts_.resize(keep);
    // Newest first, as Box2D kept its list of contacts.
    for (std::size_t i = contacts_.size(); i-- > 0;) {
        Contact& c = contacts_[i];
        if (touch(c)) {
            ColliderRec* first = c.a;
            ColliderRec* second = c.b;
            if (first->id > second->id) std::swap(first, second);
            touching_.push_back({keyOf(first->id, second->id, true), first, second});
        }
    }
}

bool PhysicsSystem::World::touch(Contact& c) {
    const ColliderRec& a = *c.a;
    const ColliderRec& b = *c.b;
    const b2Transform& xfA = a.owner->transform();
    const b2Transform& xfB = b.owner->transform();
    if (c.tested && same(xfA, c.xfA) && same(xfB, c.xfB)) return c.touching;
    c.tested = true;
    c.xfA = xfA;
    c.xfB = xfB;
    // A dynamic body's boxes may lag behind where Box2D put it in its step.
    const bool boxesHold = a.owner->type != BodyType::Dynamic && b.owner->type != BodyType::Dynamic;
    if (boxesHold && !near(a.box, b.box)) return c.touching = false;
    b2CircleShape ca, cb;
    const b2Shape& sa = shapeOf(a, ca);
    const b2Shape& sb = shapeOf(b, cb);
    // Each shape's box where it stands now: the last one put, if it was put here.
    b2AABB boxA, boxB;
    if (same(a.lastXf, xfA)) boxA = a.lastBox;
    else sa.ComputeAABB(&boxA, xfA, 0);
    if (same(b.lastXf, xfB)) boxB = b.lastBox;
    else sb.ComputeAABB(&boxB, xfB, 0);
    switch (sureOverlap({&sa, &xfA, &boxA}, {&sb, &xfB, &boxB})) {
        case Sure::No: return c.touching = false;
        case Sure::Yes: return c.touching = true;
        case Sure::Unsure: break;
    }
    return c.touching = b2TestOverlap(&sa, 0, &sb, 0, xfA, xfB);
}

}  // namespace af
