#pragma once
// PhysicsSystem::World, shared by the files that keep its records, feed Box2D and deliver contacts.
#include <box2d/box2d.h>

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/detail/contact_log.h"
#include "platform/physics/detail/pair_finder.h"
#include "platform/physics/detail/pair_set.h"
#include "platform/physics/detail/records.h"
#include "platform/physics/physics.h"

namespace af {
namespace detail {

inline constexpr std::uint32_t kMaxId = 1u << 31;

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }

enum class Kind : unsigned char { TriggerEnter, TriggerStay, CollisionEnter };

struct Side {
    Ref<Collider> collider;
    Ref<SceneObject> bodyObject;
    ObjectKey objectKey, bodyKey;
};

struct Touch {
    Side a, b;
};

// Two colliders of which at least one is a trigger, overlapping at the start of a step:
// a made before b.
struct TriggerTouch {
    std::uint64_t key;
    ColliderRec* a;
    ColliderRec* b;
};

// A pair with a trigger whose boxes overlap, as Box2D kept it: a is tested first. The
// stamps tell whether the records still hold the same proxies.
struct Contact {
    ColliderRec* a;
    ColliderRec* b;
    std::uint32_t stampA, stampB;
    // The last test, and where both stood for it: the same shapes at the same transforms
    // touch as they did.
    b2Transform xfA{b2Vec2(0, 0), b2Rot(0)}, xfB{b2Vec2(0, 0), b2Rot(0)};
    bool tested = false;
    bool touching = false;
};

// A pass over every record asks early for the memory it will read some records on: the
// records, and the objects and components they lead to, lie wherever they were made, and
// waiting for each in turn was most of a pass's time. The record first, what it leads to
// once the record is there.
inline constexpr std::size_t kAhead = 16, kNextAhead = 8, kLastAhead = 4;
// Fewer records than this stay in the caches from step to step, and asking for them only
// costs the asking.
inline constexpr std::size_t kAskFrom = 256;

// The first two lines of a record, or the lines holding a component's or object's first
// bytes (which may start anywhere in a line).
inline void ask(const void* p) { prefetch(p, kCacheLine + 1); }
inline void askOne(const void* p) { prefetch(p); }

// Moves the records retired before this pass to the spares, keeping the rest in order,
// and hands each of those to f; one that f retires stays until the next pass. `next` is
// shown each record some places on, to ask for what f will read of it.
template <class Rec, class F, class N>
void sweep(std::vector<std::unique_ptr<Rec>>& live, std::vector<std::unique_ptr<Rec>>& spare, F&& f, N&& next) {
    std::size_t keep = 0;
    const std::size_t n = live.size();
    const bool early = n >= kAskFrom;
    for (std::size_t i = 0; i < n; ++i) {
        if (early && i + kAhead < n) askOne(live[i + kAhead].get());
        if (early && i + kNextAhead < n) next(*live[i + kNextAhead]);
        if (live[i]->dead) {
            spare.push_back(std::move(live[i]));
            continue;
        }
        f(*live[i]);
        if (keep++ != i) live[keep - 1] = std::move(live[i]);
    }
    live.resize(keep);
}

template <class F>
void forSubtree(SceneObject& o, F&& f) {
    f(o);
    for (auto* c : o.children()) forSubtree(*c, f);
}

}  // namespace detail

class PhysicsSystem::World {
public:
    explicit World(Engine& engine);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void added(Component& c);
    void removed(Component& c);
    void deactivated(SceneObject& root);
    void step(float dt);

private:
    void provide();
    detail::BodyRec& newBody();
    detail::ColliderRec& newCollider();
    void retireBody(detail::BodyRec& r);
    void retireCollider(detail::ColliderRec& cr);
    void detach(detail::ColliderRec& cr);
    detail::BodyRec* nearestBody(const SceneObject& o) const;
    void home(detail::ColliderRec& cr);

    void sync();
    void checkCollider(detail::ColliderRec& cr);
    void prepare(detail::BodyRec& r);
    void rebuild(detail::BodyRec& r, BodyType type, bool ownMotion, bool carried, bool empty);
    void place(detail::BodyRec& r);
    void enable(detail::BodyRec& r);
    void disable(detail::BodyRec& r);
    void leave(detail::ColliderRec& cr);
    void syncFixture(detail::BodyRec& r, detail::ColliderRec& cr);
    void buildFixture(detail::BodyRec& r, detail::ColliderRec& cr);
    static bool setBox(b2PolygonShape& poly, const b2Vec2* corners);
    void setPolygon(b2PolygonShape& poly, const b2Vec2* pts, int n, detail::ColliderRec& cr);
    void destroyFixture(detail::ColliderRec& cr);
    void warn(detail::ColliderRec& cr, const char* what);
    void push(detail::BodyRec& r);

    void addPair(detail::ColliderRec& a, detail::ColliderRec& b);
    void findNewContacts();
    void findTriggerTouches();
    static bool touch(detail::Contact& c);
    void recordStart();
    void synchronize(float dt);
    void synchronize(detail::ColliderRec& cr, const b2Transform& xf1, const b2Transform& xf2);
    void placed(detail::BodyRec& r);
    void createProxy(detail::ColliderRec& cr, const b2Transform& xf);
    void destroyProxy(detail::ColliderRec& cr);
    template <class F>
    void forFixtures(detail::BodyRec& r, bool triggers, F&& f);
    void linkNewest(detail::BodyRec& r);
    void unlink(detail::BodyRec& r);
    void writeBack();
    void writeBack(detail::BodyRec& r);
    void collectContacts();
    void deliverContacts();
    void deliver(detail::Kind k, const std::vector<detail::Touch>& touches);
    void send(detail::Kind k, const detail::Side& self, const Ref<Collider>& other);
    void deliver(detail::Kind k, SceneObject& to, const Ref<Collider>& self, const Ref<Collider>& other);

    std::uint32_t takeId() {
        assert(nextId_ < detail::kMaxId && "collider ids exhausted");
        return nextId_++;
    }

    void countBehaviour(const SceneObject& o, int delta);
    bool hasBehaviours(detail::ObjectKey o) const;

    Engine& engine_;
    detail::ContactLog log_;
    b2World world_;
    // Every collider taking part, by where it is: the broad phase Box2D's world kept of
    // them all before triggers left it, kept by the same steps so that pairs are found,
    // and so told, in the order they were.
    detail::PairFinder broadPhase_;
    std::vector<detail::Contact> contacts_;  // oldest first
    detail::PairSet contactKeys_;            // by the stamps of their proxies
    // The simulation's bodies in the order they were made, as Box2D's world listed them
    // (newest last), with holes where one left until the next step closes them.
    std::vector<detail::BodyRec*> order_;
    std::uint32_t nextStamp_ = 1;
    std::vector<std::unique_ptr<detail::BodyRec>> bodies_, spareBodies_;
    std::vector<std::unique_ptr<detail::ColliderRec>> colliders_, spareColliders_;
    // Polygons no trigger holds, lent to those that are not round. A record gives its back
    // when it is used again; more than those made at the start are made only at a new peak.
    static constexpr std::size_t kReadyPolygons = 64;
    std::vector<std::unique_ptr<detail::PolygonShape>> sparePolygons_;
    std::vector<detail::Touch> triggerEnters_, triggerStays_, collisionEnters_;  // found in the last step
    // Trigger pairs touching in this step, newest contact first, and the keys of those of
    // the step before, sorted.
    std::vector<detail::TriggerTouch> touching_;
    std::vector<std::uint64_t> lastKeys_;

    // Behaviours per object, by the object's handle: only objects with some are told of contacts.
    struct Listeners {
        std::uint32_t generation = 0;
        std::uint32_t count = 0;
    };
    std::vector<Listeners> listeners_;
    std::uint32_t nextId_ = 1;
    int maxDepth_ = 0;  // of the bodies' objects this step
};

}  // namespace af
