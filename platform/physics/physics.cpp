#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"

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
namespace {

constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;
constexpr float kRadToDeg = 1.0f / kDegToRad;
constexpr float kSolidDensity = 1;  // relative: dynamic bodies are scaled to a mass of 1
constexpr float kFriction = 0.4f;
constexpr float kMinArea = 1e-4f;   // below this a polygon is degenerate for the solver
constexpr float kMinHalf = 0.01f;   // half size of the box that stands in for a degenerate shape
constexpr std::uint32_t kMaxId = 1u << 31;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * 0xff51afd7ed558ccdULL;
    return h ^ (h >> 32);
}

// A fingerprint of the transforms of an object and of its parents up to `stop` (not
// included): it changes whenever one of them is written or the chain is re-parented.
struct Chain {
    std::uint64_t hash;
    bool reached;
    int length;  // objects walked
};

Chain chainOf(const SceneObject& from, const SceneObject* stop) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    int n = 0;
    for (const SceneObject* o = &from; o; o = o->parent(), ++n) {
        if (o == stop) return {h, true, n};
        h = mix(h, (std::uint64_t{o->handleIndex()} << 32) | o->transformVersion());
    }
    return {h, stop == nullptr, n};
}

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }

// Names an object without reaching it: what a handle to it holds.
struct ObjectKey {
    std::uint32_t index = UINT32_MAX, generation = 0;
    static ObjectKey of(const SceneObject* o) {
        return o ? ObjectKey{o->handleIndex(), o->handleGeneration()} : ObjectKey{};
    }
};

bool takesPart(const Collider* c) {
    return c && !c->destroyed() && !c->object().destroyed() && c->object().activeInHierarchy();
}

struct BodyRec;

struct ColliderRec {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    std::uint32_t id = 0;       // renewed whenever it stops taking part, so a return is a new contact
    BodyRec* owner = nullptr;
    b2Fixture* fixture = nullptr;
    std::uint64_t chain = 0;    // from its object up to the owner's object
    // Who hears its contacts, fixed when it is homed.
    ObjectKey objectKey, bodyKey;
    Ref<SceneObject> bodyObject;  // the body's object where it is not the collider's own
    bool rehome = true;
    bool dirty = true;
    bool dead = false;
    bool warned = false;
    // What the fixture was built from.
    ColliderShape shape = ColliderShape::Box;
    bool trigger = false;
    Vec2 offset, size;
    float radius = 0;
    std::vector<Vec2> points;

    void reset() {
        std::vector<Vec2> keep = std::move(points);
        keep.clear();
        *this = ColliderRec{};
        points = std::move(keep);
    }
    bool builtFrom(const Collider& c) const {
        if (shape != c.shape || trigger != c.isTrigger || !(offset == c.offset)) return false;
        switch (c.shape) {
            case ColliderShape::Box: return size == c.size;
            case ColliderShape::Circle: return radius == c.radius;
            case ColliderShape::Polygon: return points == c.points;
        }
        return false;
    }
    void remember(const Collider& c) {
        shape = c.shape;
        trigger = c.isTrigger;
        offset = c.offset;
        size = c.size;
        radius = c.radius;
        if (c.shape == ColliderShape::Polygon && points != c.points) points = c.points;
    }
};

struct BodyRec {
    Body* body = nullptr;       // null: the static body of a collider that has none
    Ref<Body> ref;
    SceneObject* object = nullptr;
    std::vector<ColliderRec*> colliders;
    b2Body* primary = nullptr;
    b2Body* carrier = nullptr;  // the triggers of a kinematic or static body with solid colliders too
    BodyType type = BodyType::Static;  // as built
    bool standIn = false;       // primary is a dynamic stand-in for a kinematic or static body
    bool enabled = false;
    bool dead = false;
    bool massDirty = false;
    std::uint64_t chain = 0;    // the object's chain when it and the simulation last agreed
    int depth = 0;              // of its object in the hierarchy
    Vec3 scale;                 // the object's world scale its colliders were built at
    b2Vec2 startPos;            // pose and spin before the step, pending moves not yet taken
    float startAngle = 0;
    float startSpin = 0;
    float gravityScale = 1;
    bool fixedRotation = false;

    void reset() {
        std::vector<ColliderRec*> keep = std::move(colliders);
        keep.clear();
        *this = BodyRec{};
        colliders = std::move(keep);
    }
};

ColliderRec& recOf(b2Fixture* f) { return *reinterpret_cast<ColliderRec*>(f->GetUserData().pointer); }

// Box2D never pairs two fixtures of one b2Body; a body whose triggers ride on a carrier
// keeps that rule across its two.
class OwnFixturesApart final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return recOf(a).owner != recOf(b).owner; }
};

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

// Identifies a touching pair across steps: its two colliders and whether it is a trigger
// contact (a pair that turns into one is a new contact).
std::uint64_t keyOf(b2Contact& c) {
    b2Fixture* fa = c.GetFixtureA();
    b2Fixture* fb = c.GetFixtureB();
    std::uint64_t a = recOf(fa).id, b = recOf(fb).id;
    if (a > b) std::swap(a, b);
    return (a << 32) | (b << 1) | ((fa->IsSensor() || fb->IsSensor()) ? 1u : 0u);
}

// Box2D's callbacks only note which pairs began or ended touching; nothing changes in them.
class ContactLog final : public b2ContactListener {
public:
    std::vector<std::uint64_t> begun, ended;
    void BeginContact(b2Contact* c) override { begun.push_back(keyOf(*c)); }
    void EndContact(b2Contact* c) override { ended.push_back(keyOf(*c)); }
};

enum class Kind : unsigned char { TriggerEnter, TriggerStay, CollisionEnter };

struct Side {
    Ref<Collider> collider;
    Ref<SceneObject> bodyObject;
    ObjectKey objectKey, bodyKey;
};

struct Touch {
    Side a, b;
};

template <class F>
void forSubtree(SceneObject& o, F&& f) {
    f(o);
    for (auto* c : o.children()) forSubtree(*c, f);
}

}  // namespace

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
    BodyRec& newBody();
    ColliderRec& newCollider();
    void retireBody(BodyRec& r);
    void retireCollider(ColliderRec& cr);
    void detach(ColliderRec& cr);
    void compact();
    BodyRec* nearestBody(const SceneObject& o) const;
    void home(ColliderRec& cr);

    void sync();
    void checkCollider(ColliderRec& cr);
    void prepare(BodyRec& r);
    void rebuild(BodyRec& r, BodyType type, bool standIn, bool carrier);
    void place(BodyRec& r);
    void enable(BodyRec& r);
    void disable(BodyRec& r);
    void leave(ColliderRec& cr);
    void syncFixture(BodyRec& r, ColliderRec& cr);
    void buildFixture(BodyRec& r, ColliderRec& cr, b2Body& target);
    static bool setBox(b2PolygonShape& poly, const b2Vec2* corners);
    void setPolygon(b2PolygonShape& poly, const b2Vec2* pts, int n, ColliderRec& cr);
    void destroyFixture(ColliderRec& cr);
    void warn(ColliderRec& cr, const char* what);
    void push(BodyRec& r);

    void writeBack();
    void writeBack(BodyRec& r);
    void collectContacts();
    void deliverContacts();
    void deliver(Kind k, const std::vector<Touch>& touches);
    void send(Kind k, const Side& self, const Ref<Collider>& other);
    void deliver(Kind k, SceneObject& to, const Ref<Collider>& self, const Ref<Collider>& other);

    std::uint32_t takeId() {
        assert(nextId_ < kMaxId && "collider ids exhausted");
        return nextId_++;
    }

    void countBehaviour(const SceneObject& o, int delta);
    bool hasBehaviours(ObjectKey o) const;

    Engine& engine_;
    OwnFixturesApart filter_;
    ContactLog log_;
    b2World world_;
    std::vector<std::unique_ptr<BodyRec>> bodies_, spareBodies_;
    std::vector<std::unique_ptr<ColliderRec>> colliders_, spareColliders_;
    std::vector<Touch> triggerEnters_, triggerStays_, collisionEnters_;  // found in the last step
    // Behaviours per object, by the object's handle: only objects with some are told of contacts.
    struct Listeners {
        std::uint32_t generation = 0;
        std::uint32_t count = 0;
    };
    std::vector<Listeners> listeners_;
    std::uint32_t nextId_ = 1;
    int maxDepth_ = 0;  // of the bodies' objects this step
    bool anyDead_ = false;
};

// ---------------------------------------------------------------- records

PhysicsSystem::World::World(Engine& engine) : engine_(engine), world_(b2Vec2(kGravity.x, kGravity.y)) {
    world_.SetContactFilter(&filter_);
    world_.SetContactListener(&log_);
    // A sleeping body's contacts are not updated, and moving a body by its transform does
    // not wake it: a sleeping trigger would miss what is placed on it.
    world_.SetAllowSleeping(false);
}

PhysicsSystem::World::~World() {
    for (auto& r : bodies_)
        if (Body* b = r->ref.get(); b && !r->dead) b->backend = nullptr;
    for (auto& cr : colliders_)
        if (Collider* c = cr->ref.get(); c && !cr->dead) c->backend = nullptr;
}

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
        colliders_.back()->reset();
    }
    return *colliders_.back();
}

void PhysicsSystem::World::added(Component& c) {
    if (auto* b = dynamic_cast<Body*>(&c)) {
        SceneObject& o = b->object();
        for (const auto& other : o.components())
            if (auto* ob = dynamic_cast<Body*>(other.get()); ob && ob != b && !ob->destroyed() && ob->backend) {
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
                if (auto* col = dynamic_cast<Collider*>(sc.get()); col && col->backend)
                    static_cast<ColliderRec*>(col->backend)->rehome = true;
        });
    } else if (auto* col = dynamic_cast<Collider*>(&c)) {
        ColliderRec& cr = newCollider();
        cr.collider = col;
        cr.ref = col;
        cr.id = takeId();
        col->backend = &cr;
    } else if (dynamic_cast<Behaviour*>(&c)) {
        countBehaviour(c.object(), +1);
    }
}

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

void PhysicsSystem::World::removed(Component& c) {
    if (auto* b = dynamic_cast<Body*>(&c)) {
        if (b->backend) retireBody(*static_cast<BodyRec*>(b->backend));
    } else if (auto* col = dynamic_cast<Collider*>(&c)) {
        if (col->backend) retireCollider(*static_cast<ColliderRec*>(col->backend));
    } else if (dynamic_cast<Behaviour*>(&c)) {
        countBehaviour(c.object(), -1);
    }
}

void PhysicsSystem::World::retireBody(BodyRec& r) {
    for (ColliderRec* cr : r.colliders) {
        destroyFixture(*cr);
        cr->owner = nullptr;
        cr->rehome = true;
    }
    r.colliders.clear();
    if (r.carrier) world_.DestroyBody(r.carrier);
    if (r.primary) world_.DestroyBody(r.primary);
    r.primary = r.carrier = nullptr;
    if (r.body) r.body->backend = nullptr;
    r.dead = true;
    anyDead_ = true;
}

void PhysicsSystem::World::retireCollider(ColliderRec& cr) {
    detach(cr);
    cr.collider->backend = nullptr;
    cr.dead = true;
    anyDead_ = true;
}

void PhysicsSystem::World::detach(ColliderRec& cr) {
    destroyFixture(cr);
    BodyRec* owner = cr.owner;
    if (!owner) return;
    cr.owner = nullptr;
    std::erase(owner->colliders, &cr);
    if (!owner->body) retireBody(*owner);  // its own static body goes with it
}

void PhysicsSystem::World::compact() {
    if (!anyDead_) return;
    anyDead_ = false;
    auto sweep = [](auto& live, auto& spare) {
        std::size_t keep = 0;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (live[i]->dead) spare.push_back(std::move(live[i]));
            else if (keep++ != i) live[keep - 1] = std::move(live[i]);
        }
        live.resize(keep);
    };
    sweep(bodies_, spareBodies_);
    sweep(colliders_, spareColliders_);
}

BodyRec* PhysicsSystem::World::nearestBody(const SceneObject& o) const {
    for (const SceneObject* p = &o; p; p = p->parent())
        for (const auto& c : p->components())
            if (auto* b = dynamic_cast<Body*>(c.get()); b && !b->destroyed() && b->backend)
                return static_cast<BodyRec*>(b->backend);
    return nullptr;
}

void PhysicsSystem::World::home(ColliderRec& cr) {
    SceneObject& o = cr.collider->object();
    BodyRec* target = nearestBody(o);
    if (!target && cr.owner && !cr.owner->body) target = cr.owner;
    if (!target || target != cr.owner) {
        detach(cr);
        if (!target) {
            BodyRec& own = newBody();
            own.object = &o;
            target = &own;
        }
        cr.owner = target;
        target->colliders.push_back(&cr);
    }
    cr.chain = chainOf(o, target->object).hash;
    cr.objectKey = ObjectKey::of(&o);
    SceneObject* bodyObject = target->object != &o ? target->object : nullptr;
    cr.bodyObject = bodyObject;
    cr.bodyKey = ObjectKey::of(bodyObject);
    cr.dirty = true;
    cr.rehome = false;
}

// ---------------------------------------------------------------- into the simulation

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

void PhysicsSystem::World::leave(ColliderRec& cr) {
    if (!cr.fixture) return;
    destroyFixture(cr);
    cr.id = takeId();
}

void PhysicsSystem::World::syncFixture(BodyRec& r, ColliderRec& cr) {
    const Collider& c = *cr.collider;
    if (!c.object().activeInHierarchy()) {
        leave(cr);
        return;
    }
    b2Body& target = (c.isTrigger && r.carrier) ? *r.carrier : *r.primary;
    if (cr.fixture && !cr.dirty && cr.fixture->GetBody() == &target) return;
    destroyFixture(cr);
    buildFixture(r, cr, target);
}

void PhysicsSystem::World::buildFixture(BodyRec& r, ColliderRec& cr, b2Body& target) {
    const Collider& c = *cr.collider;
    const SceneObject& o = c.object();
    // Fixtures live in the frame of the body's object: position and rotation, no scale.
    const Vec3 origin = r.object->position();
    const float angle = r.object->rotation() * kDegToRad;
    const float cs = std::cos(angle), sn = std::sin(angle);
    auto toBody = [&](Vec2 local) {
        const Vec3 w = o.transformPoint({local.x, local.y, 0});
        const float dx = w.x - origin.x, dy = w.y - origin.y;
        return b2Vec2(cs * dx + sn * dy, -sn * dx + cs * dy);
    };
    b2PolygonShape poly;
    b2CircleShape circle;
    b2Shape* shape = &poly;
    switch (c.shape) {
        case ColliderShape::Circle: {
            const Vec3 s = o.lossyScale();
            float radius = c.radius * std::max(std::abs(s.x), std::abs(s.y));
            if (!(radius > 0) || !std::isfinite(radius)) {
                warn(cr, "has no radius; using a small circle");
                radius = kMinHalf;
            }
            circle.m_p = toBody(c.offset);
            circle.m_radius = radius;
            shape = &circle;
            break;
        }
        case ColliderShape::Box: {
            const Vec2 h = c.size * 0.5f;
            const b2Vec2 pts[4] = {toBody(c.offset + Vec2(-h.x, -h.y)), toBody(c.offset + Vec2(h.x, -h.y)),
                                   toBody(c.offset + Vec2(h.x, h.y)), toBody(c.offset + Vec2(-h.x, h.y))};
            if (!setBox(poly, pts)) setPolygon(poly, pts, 4, cr);
            break;
        }
        case ColliderShape::Polygon: {
            const int n = static_cast<int>(std::min<std::size_t>(c.points.size(), b2_maxPolygonVertices));
            if (c.points.size() > b2_maxPolygonVertices) warn(cr, "has more than 8 points; using the first 8");
            b2Vec2 pts[b2_maxPolygonVertices];
            for (int i = 0; i < n; ++i) pts[i] = toBody(c.offset + c.points[static_cast<std::size_t>(i)]);
            setPolygon(poly, pts, n, cr);
            break;
        }
    }
    b2FixtureDef d;
    d.shape = shape;
    d.isSensor = c.isTrigger;
    d.density = c.isTrigger ? 0 : kSolidDensity;
    d.friction = kFriction;
    d.userData.pointer = reinterpret_cast<std::uintptr_t>(&cr);
    cr.fixture = target.CreateFixture(&d);
    cr.remember(c);
    cr.dirty = false;
    r.massDirty = true;
}

// Still a rectangle in the body's frame (no skew from a rotated, unevenly scaled parent):
// Box2D's own box, which its overlap tests handle best.
bool PhysicsSystem::World::setBox(b2PolygonShape& poly, const b2Vec2* corners) {
    const b2Vec2 e1 = corners[1] - corners[0];
    const b2Vec2 e2 = corners[3] - corners[0];
    const float l1 = e1.Length(), l2 = e2.Length();
    if (!(l1 >= 2 * kMinHalf && l2 >= 2 * kMinHalf) || !std::isfinite(l1 * l2)) return false;
    if (std::abs(b2Dot(e1, e2)) > 1e-4f * l1 * l2) return false;
    const b2Vec2 centre = 0.5f * (corners[0] + corners[2]);
    const float angle = std::atan2(e1.y, e1.x);
    if (centre.x == 0 && centre.y == 0 && angle == 0) poly.SetAsBox(0.5f * l1, 0.5f * l2);
    else poly.SetAsBox(0.5f * l1, 0.5f * l2, centre, angle);
    return true;
}

void PhysicsSystem::World::setPolygon(b2PolygonShape& poly, const b2Vec2* pts, int n, ColliderRec& cr) {
    // Box2D asserts on polygons it cannot hull: weld near points, then demand some area.
    b2Vec2 kept[b2_maxPolygonVertices];
    int m = 0;
    bool finite = true;
    for (int i = 0; i < n; ++i) {
        finite = finite && std::isfinite(pts[i].x) && std::isfinite(pts[i].y);
        bool unique = true;
        for (int j = 0; j < m && unique; ++j) unique = b2DistanceSquared(pts[i], kept[j]) > b2_linearSlop * b2_linearSlop;
        if (unique) kept[m++] = pts[i];
    }
    float area = 0;
    for (int i = 0; i < m; ++i)
        for (int j = i + 1; j < m; ++j)
            for (int k = j + 1; k < m; ++k)
                area = std::max(area, 0.5f * std::abs(b2Cross(kept[j] - kept[i], kept[k] - kept[i])));
    if (finite && m >= 3 && area >= kMinArea) {
        poly.Set(kept, m);
        return;
    }
    warn(cr, "has no area; using a small box");
    b2Vec2 centre(0, 0);
    if (finite && n > 0) {
        for (int i = 0; i < n; ++i) centre += pts[i];
        centre *= 1.0f / static_cast<float>(n);
    }
    poly.SetAsBox(kMinHalf, kMinHalf, centre, 0);
}

void PhysicsSystem::World::warn(ColliderRec& cr, const char* what) {
    if (cr.warned) return;
    cr.warned = true;
    Log::write("collider on '" + cr.collider->object().name() + "' " + what);
}

void PhysicsSystem::World::destroyFixture(ColliderRec& cr) {
    if (!cr.fixture) return;
    cr.fixture->GetBody()->DestroyFixture(cr.fixture);
    cr.fixture = nullptr;
    if (cr.owner) cr.owner->massDirty = true;
}

void PhysicsSystem::World::push(BodyRec& r) {
    b2Body& p = *r.primary;
    if (Body* b = r.body) {
        switch (r.type) {
            case BodyType::Dynamic:
                if (b->gravityScale != r.gravityScale) {
                    p.SetGravityScale(b->gravityScale);
                    r.gravityScale = b->gravityScale;
                }
                if (b->fixedRotation != r.fixedRotation) {
                    p.SetFixedRotation(b->fixedRotation);
                    r.fixedRotation = b->fixedRotation;
                    r.massDirty = true;
                }
                if (b->velocityDirty_) p.SetLinearVelocity(toB2(b->velocity_));
                if (b->angularDirty_) p.SetAngularVelocity(b->angularVelocityDeg_ * kDegToRad);
                if (b->pendingForceUp_ != 0) p.ApplyForceToCenter(b->pendingForceUp_ * p.GetWorldVector({0, 1}), true);
                break;
            case BodyType::Kinematic: {
                const b2Vec2 v = toB2(b->velocity_);
                const float w = b->angularVelocityDeg_ * kDegToRad;
                p.SetLinearVelocity(v);
                p.SetAngularVelocity(w);
                if (r.carrier) {
                    r.carrier->SetLinearVelocity(v);
                    r.carrier->SetAngularVelocity(w);
                }
                break;
            }
            case BodyType::Static: break;
        }
        b->velocityDirty_ = b->angularDirty_ = false;
        b->pendingForceUp_ = 0;
    }
    if (r.massDirty) {
        if (r.type == BodyType::Dynamic) unitMass(p);
        r.massDirty = false;
    }
    r.startPos = p.GetPosition();
    r.startAngle = p.GetAngle();
    r.startSpin = p.GetAngularVelocity();
    if (Body* b = r.body; b && b->hasPendingMove_) {
        b->hasPendingMove_ = false;
        p.SetTransform(toB2(b->pendingMove_), r.startAngle);
        if (r.carrier) r.carrier->SetTransform(toB2(b->pendingMove_), r.startAngle);
    }
}

// ---------------------------------------------------------------- out of it

void PhysicsSystem::World::writeBack() {
    // Parents first: a body on a child then ends where the simulation put it, not dragged
    // along by its parent's move as well.
    for (int depth = 1; depth <= maxDepth_; ++depth)
        for (const auto& up : bodies_)
            if (up->depth == depth && !up->dead && up->enabled) writeBack(*up);
}

void PhysicsSystem::World::writeBack(BodyRec& r) {
    const b2Body& p = *r.primary;
    const b2Vec2 pos = p.GetPosition();
    const float angle = p.GetAngle();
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
        const b2Vec2 v = p.GetLinearVelocity();
        r.body->velocity_ = {v.x, v.y};
        const float w = p.GetAngularVelocity();
        if (w != r.startSpin) r.body->angularVelocityDeg_ = w * kRadToDeg;
    }
}

void PhysicsSystem::World::collectContacts() {
    // A pair is new when it began touching since the last step, unless it also ended
    // then: that is a fixture rebuilt in place, and the pair carries on.
    std::sort(log_.begun.begin(), log_.begun.end());
    std::sort(log_.ended.begin(), log_.ended.end());
    auto isNew = [&](std::uint64_t key) {
        return std::binary_search(log_.begun.begin(), log_.begun.end(), key) &&
               !std::binary_search(log_.ended.begin(), log_.ended.end(), key);
    };
    auto side = [](const ColliderRec& cr) { return Side{cr.ref, cr.bodyObject, cr.objectKey, cr.bodyKey}; };
    triggerEnters_.clear();
    triggerStays_.clear();
    collisionEnters_.clear();
    for (b2Contact* c = world_.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        const std::uint64_t key = keyOf(*c);
        const bool trigger = key & 1;
        const bool fresh = isNew(key);
        if (!trigger && !fresh) continue;
        const ColliderRec* a = &recOf(c->GetFixtureA());
        const ColliderRec* b = &recOf(c->GetFixtureB());
        if (a->id > b->id) std::swap(a, b);  // the one made first hears first
        (trigger ? (fresh ? triggerEnters_ : triggerStays_) : collisionEnters_).push_back({side(*a), side(*b)});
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
        case Kind::TriggerEnter: engine_.dispatchTriggerEnter(to, *o); break;
        case Kind::TriggerStay: engine_.dispatchTriggerStay(to, *o); break;
        case Kind::CollisionEnter: engine_.dispatchCollisionEnter(to, *o); break;
    }
}

void PhysicsSystem::World::deactivated(SceneObject& root) {
    forSubtree(root, [&](SceneObject& o) {
        for (const auto& c : o.components()) {
            if (auto* b = dynamic_cast<Body*>(c.get()); b && b->backend) {
                disable(*static_cast<BodyRec*>(b->backend));
            } else if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->backend) {
                leave(*static_cast<ColliderRec*>(col->backend));
            }
        }
    });
}

void PhysicsSystem::World::step(float dt) {
    compact();
    maxDepth_ = 0;
    sync();
    world_.Step(dt, kVelocityIterations, kPositionIterations);
    writeBack();
    collectContacts();
    deliverContacts();
}

// ---------------------------------------------------------------- the subsystem

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine), world_(std::make_unique<World>(engine)) {
    engine_.addSubsystem(this);
}

PhysicsSystem::~PhysicsSystem() { engine_.removeSubsystem(this); }

void PhysicsSystem::physicsStep(Engine&, float dt) { world_->step(dt); }
void PhysicsSystem::componentAdded(Component& c) { world_->added(c); }
void PhysicsSystem::componentRemoved(Component& c) { world_->removed(c); }
void PhysicsSystem::objectDeactivated(SceneObject& root) { world_->deactivated(root); }

}  // namespace af
