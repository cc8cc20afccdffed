// Our physics step, through whole engine frames of one fixed step each, against a bare
// Box2D world stepping the same bodies: 200 moving sensors, and a busy frame of an arc.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <iterator>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/body.h"
#include "platform/physics/physics.h"

namespace {

constexpr int kBodies = 200;
constexpr int kPerRow = 20;
constexpr int kFlipEvery = 50;  // steps; keeps the rows sliding to and fro over each other
constexpr float kHalf = 0.4f;
constexpr int kWarmUp = 10;     // steps before timing: fixtures built, first pairs found

// Rows overlap their neighbours a little and slide against them, so pairs keep starting,
// staying and ending.
struct Start {
    float x, y, vx;
};
Start startOf(int i) {
    const int row = i / kPerRow, col = i % kPerRow;
    return {static_cast<float>(col), static_cast<float>(row) * 0.7f, row % 2 ? 1.5f : -1.5f};
}

struct Heard {
    static inline long long enters = 0, stays = 0;
};

class Listener : public af::Behaviour {
public:
    void onTriggerEnter(af::Collider&) override { ++Heard::enters; }
    void onTriggerStay(af::Collider&) override { ++Heard::stays; }
};

void runOurs(benchmark::State& state, bool listening) {
    af::Log::setEcho(false);
    af::Engine engine;
    af::PhysicsSystem physics(engine);
    std::vector<af::Body*> bodies;
    engine.build([&] {
        for (int i = 0; i < kBodies; ++i) {
            const Start s = startOf(i);
            af::SceneObject& o = engine.create("mover");
            o.setPosition({s.x, s.y});
            af::Body& b = o.add<af::Body>();
            b.type = af::BodyType::Kinematic;
            b.setVelocity({s.vx, 0});
            af::Collider& c = o.add<af::Collider>();
            c.isTrigger = true;
            c.size = {2 * kHalf, 2 * kHalf};
            if (listening) o.add<Listener>();
            bodies.push_back(&b);
        }
    });
    for (int i = 0; i < kWarmUp; ++i) engine.frame(af::Time::kFixedStep);
    const double fixedBefore = engine.time().fixedTime;
    Heard::enters = Heard::stays = 0;
    long long steps = 0;
    for (auto _ : state) {
        if (++steps % kFlipEvery == 0)
            for (af::Body* b : bodies) b->setVelocity(b->velocity() * -1);
        engine.frame(af::Time::kFixedStep);
    }
    state.counters["steps_per_frame"] =
        (engine.time().fixedTime - fixedBefore) / af::Time::kFixedStep / static_cast<double>(steps);
    if (listening) {
        // each pair is heard by both sides
        state.counters["begun_per_step"] = static_cast<double>(Heard::enters) / 2 / static_cast<double>(steps);
        state.counters["touching_per_step"] =
            static_cast<double>(Heard::enters + Heard::stays) / 2 / static_cast<double>(steps);
    }
    af::Log::setEcho(true);
}

void BM_PhysicsOurs(benchmark::State& state) { runOurs(state, false); }
BENCHMARK(BM_PhysicsOurs);

// The same with a behaviour on every object hearing its contacts: what delivery adds.
void BM_PhysicsListening(benchmark::State& state) { runOurs(state, true); }
BENCHMARK(BM_PhysicsListening);

class CountingListener final : public b2ContactListener {
public:
    long long begun = 0, ended = 0;
    void BeginContact(b2Contact*) override { ++begun; }
    void EndContact(b2Contact*) override { ++ended; }
};

// Sensors on kinematic bodies would never meet in Box2D, so the bare world moves them on
// dynamic bodies without gravity, as our layer once did (it now pairs its triggers itself).
void BM_PhysicsBare(benchmark::State& state) {
    b2World world(b2Vec2(0, -9.81f));
    world.SetAllowSleeping(false);
    CountingListener listener;
    world.SetContactListener(&listener);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < kBodies; ++i) {
        const Start s = startOf(i);
        b2BodyDef d;
        d.type = b2_dynamicBody;
        d.gravityScale = 0;
        d.position.Set(s.x, s.y);
        d.linearVelocity.Set(s.vx, 0);
        b2Body* b = world.CreateBody(&d);
        b2PolygonShape box;
        box.SetAsBox(kHalf, kHalf);
        b2FixtureDef f;
        f.shape = &box;
        f.isSensor = true;
        f.density = 0;
        b->CreateFixture(&f);
        bodies.push_back(b);
    }
    for (int i = 0; i < kWarmUp; ++i) world.Step(af::Time::kFixedStep, 8, 3);
    listener.begun = listener.ended = 0;
    long long steps = 0;
    for (auto _ : state) {
        if (++steps % kFlipEvery == 0)
            for (b2Body* b : bodies) b->SetLinearVelocity(-b->GetLinearVelocity());
        world.Step(af::Time::kFixedStep, 8, 3);
    }
    state.counters["begun_per_step"] = static_cast<double>(listener.begun) / static_cast<double>(steps);
    benchmark::DoNotOptimize(listener.ended);
}
BENCHMARK(BM_PhysicsBare);

}  // namespace

// ---------------------------------------------------------------- a busy frame of an arc

namespace {

// The bodies of a busy frame of arc A (seed 1, some 57 s in): the backdrop's layers with
// no collider, the corridor's walls and zones, the avatar, and what scrolls, flies and
// spins past it. Every collider in an arc is a trigger.
enum class Shape : unsigned char { None, Box, Circle };
struct ArcBody {
    af::BodyType type;
    Shape shape;
    float w, h;     // a box's size, or a circle's radius in w
    float x, y;
    float vx, vy;
    float spin;     // degrees per second
};
constexpr float kScroll = -10.38f;
constexpr ArcBody kArcA[] = {
    {af::BodyType::Kinematic, Shape::None, 0, 0, -10.45f, 0, -0.5f, 0, 0},   // far stars
    {af::BodyType::Kinematic, Shape::None, 0, 0, -0.96f, 0, -1.6f, 0, 0},    // mid pillars
    {af::BodyType::Kinematic, Shape::None, 0, 0, -10.55f, 0, kScroll, 0, 0}, // wall ribs
    {af::BodyType::Static, Shape::Box, 60, 1.2f, 0, 4.5f, 0, 0, 0},          // upper wall
    {af::BodyType::Static, Shape::Box, 60, 1.2f, 0, -4.5f, 0, 0, 0},         // lower wall
    {af::BodyType::Static, Shape::Box, 1, 14, -14, 0, 0, 0, 0},              // remover
    {af::BodyType::Static, Shape::Box, 0.3f, 7.8f, -6.2f, 0, 0, 0, 0},       // score zone
    {af::BodyType::Kinematic, Shape::Circle, 0.25f, 0, -5, -0.46f, 0, 4.9f, 0},  // avatar
    {af::BodyType::Kinematic, Shape::Box, 1, 7.2f, -12.62f, 1.13f, kScroll, 0, 0},      // hazard
    {af::BodyType::Kinematic, Shape::Circle, 0.29f, 0, -7.76f, -0.15f, kScroll, 0, 13},  // bomb
    {af::BodyType::Kinematic, Shape::Circle, 0.51f, 0, -2.86f, 0, kScroll, 0, 39},      // mine
    {af::BodyType::Kinematic, Shape::Circle, 0.29f, 0, -2.86f, -3.23f, kScroll, 0, 69},  // bomb
    {af::BodyType::Kinematic, Shape::Box, 1, 7.2f, 2.06f, -2.09f, kScroll, 0, 0},       // hazard
    {af::BodyType::Kinematic, Shape::Box, 0.5f, 0.15f, 7.6f, 2.67f, 14, 0, 0},          // shot
    {af::BodyType::Kinematic, Shape::Box, 0.76f, 0.76f, 7.02f, -1.4f, kScroll, 0, 0},   // enemy
    {af::BodyType::Kinematic, Shape::Circle, 0.26f, 0, -10.16f, 3.26f, 18, 0, 0},       // thrown bomb
    {af::BodyType::Kinematic, Shape::Box, 0.5f, 0.15f, -3.6f, -0.95f, 14, 0, 0},        // shot
    {af::BodyType::Kinematic, Shape::Circle, 0.29f, 0, 12, 2.88f, kScroll, 0, 0},       // bomb, just made
};
constexpr int kArcBodies = static_cast<int>(std::size(kArcA));
constexpr float kArcEdge = 15;  // what leaves one side comes back at the other, as the spawner's would
constexpr float kAvatarTurn = 2.5f;
constexpr int kBatch = 50;      // steps of one world before the other takes its turn

// Where a body goes before the next step, the same for both worlds: what left the corridor
// comes back on the far side, and the avatar turns before the walls.
struct Steer {
    bool teleport = false;
    float x = 0, y = 0;
    bool turn = false;
};
Steer steer(const ArcBody& a, float x, float y, float vy) {
    Steer s;
    if (a.vx < 0 && x < -kArcEdge) s = {true, x + 2 * kArcEdge, y};
    if (a.vx > 0 && x > kArcEdge) s = {true, x - 2 * kArcEdge, y};
    s.turn = a.vy != 0 && ((y > kAvatarTurn && vy > 0) || (y < -kAvatarTurn && vy < 0));
    return s;
}

class ArcOurs {
public:
    ArcOurs() : physics_(engine_) {
        engine_.build([&] {
            for (const ArcBody& a : kArcA) {
                af::SceneObject& o = engine_.create("arc");
                o.setPosition({a.x, a.y});
                af::Body& b = o.add<af::Body>();
                b.type = a.type;
                b.gravityScale = 0;
                if (a.type != af::BodyType::Static) {
                    b.setVelocity({a.vx, a.vy});
                    b.setAngularVelocity(a.spin);
                }
                if (a.shape != Shape::None) {
                    af::Collider& c = o.add<af::Collider>();
                    c.isTrigger = true;
                    if (a.shape == Shape::Circle) {
                        c.shape = af::ColliderShape::Circle;
                        c.radius = a.w;
                    } else {
                        c.size = {a.w, a.h};
                    }
                    o.add<Listener>();
                }
                bodies_.push_back(&b);
            }
        });
    }
    void step() {
        for (int i = 0; i < kArcBodies; ++i) {
            af::Body& b = *bodies_[static_cast<std::size_t>(i)];
            const af::Vec3 p = b.object().position();
            const Steer s = steer(kArcA[i], p.x, p.y, b.velocity().y);
            if (s.teleport) b.movePosition({s.x, s.y});
            if (s.turn) b.setVelocity(b.velocity() * -1);
        }
        engine_.frame(af::Time::kFixedStep);
    }

private:
    af::Engine engine_;
    af::PhysicsSystem physics_;
    std::vector<af::Body*> bodies_;
};

// Box2D meets sensors only where a body is dynamic: what moves is dynamic without gravity,
// the backdrop's layers kinematic.
class ArcBare {
public:
    ArcBare() : world_(b2Vec2(0, -9.81f)) {
        world_.SetAllowSleeping(false);
        world_.SetContactListener(&listener_);
        for (const ArcBody& a : kArcA) {
            b2BodyDef d;
            d.type = a.type == af::BodyType::Static ? b2_staticBody
                     : a.shape == Shape::None       ? b2_kinematicBody
                                                    : b2_dynamicBody;
            d.gravityScale = 0;
            d.position.Set(a.x, a.y);
            if (a.type != af::BodyType::Static) {
                d.linearVelocity.Set(a.vx, a.vy);
                d.angularVelocity = a.spin * 3.14159265f / 180;
            }
            b2Body* b = world_.CreateBody(&d);
            b2PolygonShape box;
            b2CircleShape circle;
            b2FixtureDef f;
            f.isSensor = true;
            f.density = 0;
            if (a.shape == Shape::Box) {
                box.SetAsBox(a.w / 2, a.h / 2);
                f.shape = &box;
            } else if (a.shape == Shape::Circle) {
                circle.m_radius = a.w;
                f.shape = &circle;
            }
            if (a.shape != Shape::None) b->CreateFixture(&f);
            bodies_.push_back(b);
        }
    }
    void step() {
        for (int i = 0; i < kArcBodies; ++i) {
            b2Body* b = bodies_[static_cast<std::size_t>(i)];
            const b2Vec2 p = b->GetPosition();
            const Steer s = steer(kArcA[i], p.x, p.y, b->GetLinearVelocity().y);
            if (s.teleport) b->SetTransform({s.x, s.y}, b->GetAngle());
            if (s.turn) b->SetLinearVelocity(-b->GetLinearVelocity());
        }
        world_.Step(af::Time::kFixedStep, 8, 3);
    }
    long long begun() const { return listener_.begun; }

private:
    b2World world_;
    CountingListener listener_;
    std::vector<b2Body*> bodies_;
};

// Both worlds in one run, taking turns in batches of steps, so that the machine's load
// falls on both alike: the figure is the ratio of their times.
void BM_PhysicsArc(benchmark::State& state) {
    af::Log::setEcho(false);
    ArcOurs ours;
    ArcBare bare;
    for (int i = 0; i < kWarmUp; ++i) {
        ours.step();
        bare.step();
    }
    Heard::enters = Heard::stays = 0;
    const long long bareBefore = bare.begun();
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, bareTime{};
    long long steps = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) ours.step();
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) bare.step();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bareTime += t2 - t1;
        steps += kBatch;
    }
    const double s = static_cast<double>(steps);
    state.counters["ours_step_ns"] = std::chrono::duration<double, std::nano>(oursTime).count() / s;
    state.counters["bare_step_ns"] = std::chrono::duration<double, std::nano>(bareTime).count() / s;
    state.counters["ours_vs_bare"] = static_cast<double>(oursTime.count()) / static_cast<double>(bareTime.count());
    state.counters["begun_per_step"] = static_cast<double>(Heard::enters) / 2 / s;
    state.counters["bare_begun_per_step"] = static_cast<double>(bare.begun() - bareBefore) / s;
    af::Log::setEcho(true);
}
BENCHMARK(BM_PhysicsArc);

}  // namespace
