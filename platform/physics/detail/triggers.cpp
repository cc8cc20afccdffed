// Trigger contacts, found by the world itself rather than by Box2D's solver, the way
// Box2D finds its own: colliders kept in trees by boxes a little larger than they are,
// pairs looked for only around the boxes that moved on, and each pair whose boxes
// overlap tested by Box2D's own overlap test at the transforms the step starts from.
#include "platform/physics/detail/world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <iterator>
#include <vector>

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

const b2Shape& shapeOf(const ColliderRec& cr) { return cr.trigger ? cr.b2shape() : *cr.fixture->GetShape(); }

Candidate candidate(ColliderRec* a, ColliderRec* b) {
    if (a->id > b->id) std::swap(a, b);
    return {keyOf(a->id, b->id, true), a, b, a->id, b->id};
}

bool byKey(const Candidate& x, const Candidate& y) { return x.key < y.key; }

// Collects the pairs one moved box makes with the boxes of a tree.
class Around {
public:
    Around(ColliderRec& self, const b2DynamicTree& tree, std::vector<Candidate>& out)
        : self_(self), tree_(tree), out_(out) {}
    bool QueryCallback(int32 proxy) {
        auto* other = static_cast<ColliderRec*>(tree_.GetUserData(proxy));
        if (other != &self_ && other->owner != self_.owner) out_.push_back(candidate(&self_, other));
        return true;
    }

private:
    ColliderRec& self_;
    const b2DynamicTree& tree_;
    std::vector<Candidate>& out_;
};

}  // namespace

void PhysicsSystem::World::findTriggerTouches() {
    touching_.clear();
    // Every box where its collider is now, before any pair is looked for.
    for (const auto& up : colliders_) {
        ColliderRec& cr = *up;
        if (cr.proxy == b2_nullNode) continue;
        const b2Vec2 before = cr.box.lowerBound;
        shapeOf(cr).ComputeAABB(&cr.box, cr.owner->transform(), 0);
        if ((cr.trigger ? triggers_ : solids_).MoveProxy(cr.proxy, cr.box, cr.box.lowerBound - before))
            moved_.push_back({&cr, cr.id, cr.proxy});
    }
    findCandidates();
    std::size_t keep = 0;
    for (const Candidate& p : candidates_) {
        if (!stillNear(p)) continue;
        candidates_[keep++] = p;
        if (touch(*p.a, *p.b)) touching_.push_back({p.key, p.a, p.b});
    }
    candidates_.resize(keep);
}

void PhysicsSystem::World::findCandidates() {
    found_.clear();
    for (const Moved& m : moved_) {
        ColliderRec& cr = *m.rec;
        if (cr.id != m.id || cr.proxy != m.proxy) continue;  // gone since
        const b2AABB& fat = (cr.trigger ? triggers_ : solids_).GetFatAABB(cr.proxy);
        Around triggers(cr, triggers_, found_);
        triggers_.Query(&triggers, fat);
        if (cr.trigger) {
            Around solids(cr, solids_, found_);
            solids_.Query(&solids, fat);
        }
    }
    moved_.clear();
    if (found_.empty()) return;
    std::sort(found_.begin(), found_.end(), byKey);
    // A pair of two boxes that both moved on is found from each.
    found_.erase(std::unique(found_.begin(), found_.end(), [](const Candidate& x, const Candidate& y) { return x.key == y.key; }),
                 found_.end());
    merged_.clear();
    std::set_union(candidates_.begin(), candidates_.end(), found_.begin(), found_.end(), std::back_inserter(merged_),
                   byKey);
    std::swap(candidates_, merged_);
}

bool PhysicsSystem::World::stillNear(const Candidate& p) const {
    const ColliderRec& a = *p.a;
    const ColliderRec& b = *p.b;
    if (a.id != p.idA || b.id != p.idB || a.proxy == b2_nullNode || b.proxy == b2_nullNode) return false;
    if (!a.trigger && !b.trigger) return false;
    if (a.owner == b.owner) return false;
    return b2TestOverlap((a.trigger ? triggers_ : solids_).GetFatAABB(a.proxy),
                         (b.trigger ? triggers_ : solids_).GetFatAABB(b.proxy));
}

bool PhysicsSystem::World::touch(const ColliderRec& a, const ColliderRec& b) const {
    if (!near(a.box, b.box)) return false;
    const b2Shape& shapeA = shapeOf(a);
    const b2Shape& shapeB = shapeOf(b);
    const b2Transform& xfA = a.owner->transform();
    const b2Transform& xfB = b.owner->transform();
    // In the order Box2D's own contacts test: a polygon before a circle.
    if (shapeA.GetType() == b2Shape::e_circle && shapeB.GetType() == b2Shape::e_polygon)
        return b2TestOverlap(&shapeB, 0, &shapeA, 0, xfB, xfA);
    return b2TestOverlap(&shapeA, 0, &shapeB, 0, xfA, xfB);
}

}  // namespace af
