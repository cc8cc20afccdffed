// Box2D shapes built from Collider shapes, in the frame of their body's object: fixtures of
// Box2D's world for solid colliders, proxies in the world's own tree for triggers.
#include "platform/physics/detail/world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/log.h"

namespace af {
using namespace detail;

namespace {

constexpr float kSolidDensity = 1;  // relative: dynamic bodies are scaled to a mass of 1
constexpr float kFriction = 0.4f;
constexpr float kMinArea = 1e-4f;   // below this a polygon is degenerate for the solver
constexpr float kMinHalf = 0.01f;   // half size of the box that stands in for a degenerate shape

}  // namespace

void PhysicsSystem::World::leave(ColliderRec& cr) {
    if (!cr.inWorld()) return;
    destroyFixture(cr);
    cr.id = takeId();
}

// The body's object is known to be active here; one not dirty was built as its collider now is.
void PhysicsSystem::World::syncFixture(BodyRec& r, ColliderRec& cr) {
    if (!cr.onOwnerObject && !cr.collider->object().activeInHierarchy()) {
        leave(cr);
        return;
    }
    if (!cr.dirty &&
        (cr.trigger ? cr.proxy != b2_nullNode && !cr.fixture : cr.fixture && cr.fixture->GetBody() == r.primary))
        return;
    destroyFixture(cr);
    buildFixture(r, cr);
}

void PhysicsSystem::World::buildFixture(BodyRec& r, ColliderRec& cr) {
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
    if (c.isTrigger) {
        cr.round = shape == &circle;
        if (cr.round) {
            cr.circleAt = circle.m_p;
            cr.circleRadius = circle.m_radius;
        } else {
            if (!cr.polygon && sparePolygons_.empty()) {
                cr.polygon = std::make_unique<PolygonShape>();
            } else if (!cr.polygon) {
                cr.polygon = std::move(sparePolygons_.back());
                sparePolygons_.pop_back();
            }
            *cr.polygon = poly;
        }
    } else {
        assert(r.primary && "a body with solid colliders is a Box2D body");
        b2FixtureDef d;
        d.shape = shape;
        d.density = kSolidDensity;
        d.friction = kFriction;
        d.userData.pointer = reinterpret_cast<std::uintptr_t>(&cr);
        cr.fixture = r.primary->CreateFixture(&d);
    }
    cr.trigger = c.isTrigger;
    createProxy(cr, r.transform());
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
    if (cr.fixture) {
        cr.fixture->GetBody()->DestroyFixture(cr.fixture);
        cr.fixture = nullptr;
        destroyProxy(cr);
    } else if (cr.proxy != b2_nullNode) {
        destroyProxy(cr);
        // Dropping a fixture had Box2D take its body's mass again; a dynamic body's motion
        // depends on when that happens (its centre is taken again from its transform).
        if (BodyRec* o = cr.owner) {
            if (o->primary && o->type == BodyType::Dynamic) o->primary->ResetMassData();
            else if (!o->primary && o->built) o->motion.resetMass();
        }
    } else {
        return;
    }
    if (cr.owner) cr.owner->massDirty = true;
}

}  // namespace af
