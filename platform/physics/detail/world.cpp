// The Box2D world itself: its set-up, tear-down and the order of one step.
#include "platform/physics/detail/world.h"

#include <box2d/box2d.h>

namespace af {
using namespace detail;

namespace {

constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;

}  // namespace

PhysicsSystem::World::World(Engine& engine) : engine_(engine), world_(b2Vec2(kGravity.x, kGravity.y)) {
    world_.SetContactListener(&log_);
    // A sleeping body's contacts are not updated, and moving a body by its transform does
    // not wake it: a sleeping trigger would miss what is placed on it.
    world_.SetAllowSleeping(false);
    // Contact lists keep their room from step to step; this is what a busy run needs.
    constexpr std::size_t kContacts = 1024;
    log_.begun.reserve(kContacts);
    log_.ended.reserve(kContacts);
    triggerEnters_.reserve(kContacts);
    triggerStays_.reserve(kContacts);
    collisionEnters_.reserve(kContacts);
    touching_.reserve(kContacts);
    lastKeys_.reserve(kContacts);
    contacts_.reserve(kContacts);
    // Records for far more than the densest arc has alive at once (27 bodies, 24
    // colliders), so that a new peak of objects in play makes none.
    constexpr std::size_t kRecords = 256;
    spareBodies_.reserve(kRecords);
    spareColliders_.reserve(kRecords);
    for (std::size_t i = 0; i < kRecords; ++i) {
        spareBodies_.push_back(std::make_unique<detail::BodyRec>());
        spareColliders_.push_back(std::make_unique<detail::ColliderRec>());
    }
    bodies_.reserve(kRecords);
    colliders_.reserve(kRecords);
    sparePolygons_.reserve(kRecords);
    for (std::size_t i = 0; i < kReadyPolygons; ++i) sparePolygons_.push_back(std::make_unique<detail::PolygonShape>());
    order_.reserve(kRecords);
    listeners_.reserve(8192);  // by object handle, as many as the handle book has room for at first
}

PhysicsSystem::World::~World() {
    for (auto& r : bodies_)
        if (Body* b = r->ref.get(); b && !r->dead) b->backend = nullptr;
    for (auto& cr : colliders_)
        if (Collider* c = cr->ref.get(); c && !cr->dead) c->backend = nullptr;
}

void PhysicsSystem::World::deactivated(SceneObject& root) {
    forSubtree(root, [&](SceneObject& o) {
        for (const auto& c : o.components()) {
            if (auto* b = componentAs<Body>(c.get()); b && b->backend) {
                disable(*static_cast<BodyRec*>(b->backend));
            } else if (auto* col = componentAs<Collider>(c.get()); col && col->backend) {
                leave(*static_cast<ColliderRec*>(col->backend));
            }
        }
    });
}

void PhysicsSystem::World::step(float dt) {
    maxDepth_ = 0;
    sync();
    // Box2D's step, for the triggers as it was: pairs for what was made or put somewhere
    // new, contacts updated before anything moves, then the boxes of what moved and the
    // pairs they make.
    findNewContacts();
    findTriggerTouches();
    recordStart();
    // An empty world's step changes nothing, and in an arc Box2D's world holds no body.
    if (world_.GetBodyCount() > 0) world_.Step(dt, kVelocityIterations, kPositionIterations);
    if (dt > 0) {
        synchronize(dt);
        findNewContacts();
    }
    writeBack();
    collectContacts();
    deliverContacts();
}

}  // namespace af

// Box2D times every island of every step for its profile, which nothing here reads:
// with an island per moving body that was a fifth of a run's time in clock reads. The
// timer is replaced by one that does not read the clock; the profile's times are 0. Its
// fields (none in the browser build) are never read.
b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0; }
