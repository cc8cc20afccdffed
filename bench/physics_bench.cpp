// Our physics step, through whole engine frames of one fixed step each, against a bare
// Box2D world stepping the same 200 moving sensors.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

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
