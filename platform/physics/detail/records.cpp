// Body and collider records: made, homed to their nearest body, retired and reused.
#include "platform/physics/detail/world.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/detail/chain.h"

namespace af {
using namespace detail;

namespace {
// Grows a list ahead of need, geometrically, so that what is made now leaves room for
// what is retired or rehomed later.
template <class V>
void roomFor(V& v, std::size_t n) {
    // With capacity 8, asking for 9 reserves 16 and asking for 40 reserves 40; a list that already
    // has the room is left alone.
    if (v.capacity() < n) v.reserve(std::max<std::size_t>(n, 2 * v.capacity()));
}
}  // namespace

// Called as components are added, while objects are being made: the records their first
// step takes, and the room to retire them, are had now.
void PhysicsSystem::World::provide() {
    if (spareBodies_.empty()) spareBodies_.push_back(std::make_unique<BodyRec>());
    if (spareColliders_.empty()) spareColliders_.push_back(std::make_unique<ColliderRec>());
    const std::size_t bodies = bodies_.size() + spareBodies_.size() + 1;
    const std::size_t colliders = colliders_.size() + spareColliders_.size() + 1;
    roomFor(bodies_, bodies);
    roomFor(spareBodies_, bodies);
    roomFor(order_, bodies);
    roomFor(colliders_, colliders);
    roomFor(spareColliders_, colliders);
    roomFor(sparePolygons_, colliders + kReadyPolygons);  // none more than records and those made ready
}

// The reference outlasts growth of the list, which holds pointers to records. A reused record is
// reset here, on its way out, and keeps the block of its collider list.
BodyRec& PhysicsSystem::World::newBody() {
    if (spareBodies_.empty()) {
        bodies_.push_back(std::make_unique<BodyRec>());
    } else {
        bodies_.push_back(std::move(spareBodies_.back()));
        spareBodies_.pop_back();
        bodies_.back()->reset();
    }
    return *bodies_.back();
}

ColliderRec& PhysicsSystem::World::newCollider() {
    if (spareColliders_.empty()) {
        colliders_.push_back(std::make_unique<ColliderRec>());
    } else {
        colliders_.push_back(std::move(spareColliders_.back()));
        spareColliders_.pop_back();
        ColliderRec& cr = *colliders_.back();
        if (cr.polygon) sparePolygons_.push_back(std::move(cr.polygon));
        cr.reset();
    }
    return *colliders_.back();
}

void PhysicsSystem::World::added(Component& c) {
    if (auto* b = componentAs<Body>(c)) {
        provide();
        SceneObject& o = b->object();
        // A body that was left out keeps a null backend, so it neither blocks a later one nor has
        // anything to retire in removed().
        for (const auto& other : o.components())
            if (auto* ob = componentAs<Body>(other.get()); ob && ob != b && !ob->destroyed() && ob->backend) {
                Log::write("object '" + o.name() + "' already has a body; the second one is left out");
                return;
            }
        BodyRec& r = newBody();
        r.body = b;
        r.ref = b;
        r.object = &o;
        b->backend = &r;
        // Colliders at or below it may now belong to it rather than to a body further up.
        forSubtree(o, [](SceneObject& s) {
            for (const auto& sc : s.components())
                if (auto* col = componentAs<Collider>(sc.get()); col && col->backend)
                    static_cast<ColliderRec*>(col->backend)->rehome = true;
        });
    } else if (auto* col = componentAs<Collider>(c)) {
        provide();
        // The record starts with no owner and with rehome set, so its body is looked for in the
        // next sync(), by checkCollider().
        ColliderRec& cr = newCollider();
        provide();  // and its own static body, should it find no body
        cr.collider = col;
        cr.ref = col;
        cr.id = takeId();
        col->backend = &cr;
    } else if (c.isBehaviour()) {
        countBehaviour(c.object(), +1);
    }
}

void PhysicsSystem::World::removed(Component& c) {
    if (auto* b = componentAs<Body>(c)) {
        if (b->backend) retireBody(*static_cast<BodyRec*>(b->backend));
    } else if (auto* col = componentAs<Collider>(c)) {
        if (col->backend) retireCollider(*static_cast<ColliderRec*>(col->backend));
    } else if (c.isBehaviour()) {
        countBehaviour(c.object(), -1);
    }
}

// The colliders outlive the body and look for another one in the next sync(). The record itself is
// only marked dead, and stays in bodies_ until sync() sweeps it to the spares.
void PhysicsSystem::World::retireBody(BodyRec& r) {
    for (ColliderRec* cr : r.colliders) {
        // Box2D frees a body's fixtures along with it, so they must go before DestroyBody or the
        // collider would be left with a dangling pointer.
        destroyFixture(*cr);
        cr->owner = nullptr;
        cr->rehome = true;
    }
    r.colliders.clear();
    if (r.primary) world_.DestroyBody(r.primary);
    r.primary = nullptr;
    r.built = false;
    // This leaves a null in order_, so the slots of other bodies still hold; recordStart() closes
    // the gap.
    unlink(r);
    if (r.body) r.body->backend = nullptr;
    r.dead = true;
}

void PhysicsSystem::World::retireCollider(ColliderRec& cr) {
    detach(cr);
    cr.collider->backend = nullptr;
    cr.dead = true;
}

void PhysicsSystem::World::detach(ColliderRec& cr) {
    destroyFixture(cr);
    BodyRec* owner = cr.owner;
    if (!owner) return;
    cr.owner = nullptr;
    // Off the list before the owner is retired, or retireBody() would mark this collider for
    // rehoming too.
    owner->colliders.erase(&cr);
    if (!owner->body) retireBody(*owner);  // its own static body goes with it
}

// The search starts at the object itself and goes up, so the closest body wins. A collider's own
// static body has no Body component and is never found here.
BodyRec* PhysicsSystem::World::nearestBody(const SceneObject& o) const {
    for (const SceneObject* p = &o; p; p = p->parent())
        for (const auto& c : p->components())
            if (auto* b = componentAs<Body>(c.get()); b && !b->destroyed() && b->backend)
                return static_cast<BodyRec*>(b->backend);
    return nullptr;
}

void PhysicsSystem::World::home(ColliderRec& cr) {
    SceneObject& o = cr.collider->object();
    BodyRec* target = nearestBody(o);
    // With still no body above, the static body it already has is kept rather than made anew.
    if (!target && cr.owner && !cr.owner->body) target = cr.owner;
    // The null test matters for a collider with no owner: both sides would be null and equal, and
    // no static body would be made.
    if (!target || target != cr.owner) {
        detach(cr);
        if (!target) {
            // Bodies are swept before colliders in sync(), so one added here is prepared in the
            // same step.
            BodyRec& own = newBody();
            own.object = &o;
            target = &own;
        }
        cr.owner = target;
        target->colliders.push_back(&cr);
    }
    cr.onOwnerObject = target->object == &o;
    cr.ownStatic = !target->body;
    // checkCollider() compares this hash each step to notice a move or a new parent between the
    // collider and its body.
    cr.chain = chainOf(o, target->object).hash;
    cr.objectKey = ObjectKey::of(&o);
    SceneObject* bodyObject = target->object != &o ? target->object : nullptr;
    cr.bodyObject = bodyObject;
    cr.bodyKey = ObjectKey::of(bodyObject);
    cr.dirty = true;
    cr.rehome = false;
}

}  // namespace af
