// Contacts sorted by kind after a step and told to the behaviours that listen.
#include "platform/physics/detail/world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/detail/engine_access.h"

namespace af {
using namespace detail;

namespace {

bool takesPart(const Collider* c) {
    return c && !c->destroyed() && !c->object().destroyed() && c->object().activeInHierarchy();
}

}  // namespace

void PhysicsSystem::World::countBehaviour(const SceneObject& o, int delta) {
    const std::uint32_t i = o.handleIndex();
    if (i >= listeners_.size()) listeners_.resize(i + 1);
    Listeners& l = listeners_[i];
    if (l.generation != o.handleGeneration()) l = {o.handleGeneration(), 0};
    // One destroyed before this system was added is removed without having been counted.
    if (delta > 0) ++l.count;
    else if (l.count > 0) --l.count;
}

bool PhysicsSystem::World::hasBehaviours(ObjectKey o) const {
    return o.index < listeners_.size() && listeners_[o.index].generation == o.generation &&
           listeners_[o.index].count > 0;
}

void PhysicsSystem::World::collectContacts() {
    auto side = [](const ColliderRec& cr) { return Side{cr.ref, cr.bodyObject, cr.objectKey, cr.bodyKey}; };
    triggerEnters_.clear();
    triggerStays_.clear();
    collisionEnters_.clear();

    // Trigger pairs are told in the order of their contacts, the newest first.
    for (const TriggerTouch& t : touching_) {
        const bool fresh = !std::binary_search(lastKeys_.begin(), lastKeys_.end(), t.key);
        (fresh ? triggerEnters_ : triggerStays_).push_back({side(*t.a), side(*t.b)});
    }
    lastKeys_.clear();
    for (const TriggerTouch& t : touching_) lastKeys_.push_back(t.key);
    std::sort(lastKeys_.begin(), lastKeys_.end());

    // A solid pair is new when it began touching since the last step, unless it also
    // ended then: that is a fixture rebuilt in place, and the pair carries on.
    std::sort(log_.begun.begin(), log_.begun.end());
    std::sort(log_.ended.begin(), log_.ended.end());
    auto isNew = [&](std::uint64_t key) {
        return std::binary_search(log_.begun.begin(), log_.begun.end(), key) &&
               !std::binary_search(log_.ended.begin(), log_.ended.end(), key);
    };
    for (b2Contact* c = world_.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !isNew(keyOf(*c))) continue;
        const ColliderRec* a = &recOf(c->GetFixtureA());
        const ColliderRec* b = &recOf(c->GetFixtureB());
        if (a->id > b->id) std::swap(a, b);  // the one made first hears first
        collisionEnters_.push_back({side(*a), side(*b)});
    }
    log_.begun.clear();
    log_.ended.clear();
}

void PhysicsSystem::World::deliverContacts() {
    deliver(Kind::TriggerEnter, triggerEnters_);
    deliver(Kind::TriggerStay, triggerStays_);
    deliver(Kind::CollisionEnter, collisionEnters_);
}

void PhysicsSystem::World::deliver(Kind k, const std::vector<Touch>& touches) {
    for (std::size_t i = 0; i < touches.size(); ++i) {
        const Touch& t = touches[i];
        if (hasBehaviours(t.a.objectKey) || hasBehaviours(t.a.bodyKey)) send(k, t.a, t.b.collider);
        if (hasBehaviours(t.b.objectKey) || hasBehaviours(t.b.bodyKey)) send(k, t.b, t.a.collider);
    }
}

void PhysicsSystem::World::send(Kind k, const Side& self, const Ref<Collider>& other) {
    if (hasBehaviours(self.objectKey))
        if (Collider* s = self.collider.get()) deliver(k, s->object(), self.collider, other);
    if (hasBehaviours(self.bodyKey))
        if (SceneObject* bo = self.bodyObject.get()) deliver(k, *bo, self.collider, other);
}

void PhysicsSystem::World::deliver(Kind k, SceneObject& to, const Ref<Collider>& self, const Ref<Collider>& other) {
    // Each call may destroy or deactivate either side: look again before every delivery.
    Collider* s = self.get();
    Collider* o = other.get();
    if (!takesPart(s) || !takesPart(o)) return;
    switch (k) {
        case Kind::TriggerEnter: detail::EngineAccess::triggerEnter(engine_, to, *o); break;
        case Kind::TriggerStay: detail::EngineAccess::triggerStay(engine_, to, *o); break;
        case Kind::CollisionEnter: detail::EngineAccess::collisionEnter(engine_, to, *o); break;
    }
}

}  // namespace af
