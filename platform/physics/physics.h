#pragma once
#include <memory>

#include "platform/core/engine.h"
#include "platform/physics/body.h"

namespace af {

// Simulates the Body and Collider components of one engine in a 2D rigid-body world and
// tells behaviours of their contacts after each step.
//
//   Engine engine;
//   PhysicsSystem physics(engine);  // joins the engine's frame until destroyed
//
// The engine must outlive it. What the game sees:
// - Components are read at each step, so their fields may be set after they are added.
// - A dynamic body weighs 1 whatever its colliders, so addRelativeForceUp is an
//   acceleration. Kinematic bodies move only by their velocities; static ones only when
//   moved. Forces, moves and velocities set on a body are taken at the next step.
// - A collider belongs to the nearest body at or above its object; one without any body
//   is a static body of its own.
// - Moving an object by its transform (or moving one of its parents) places its body
//   there at the next step.
// - Contacts reflect where things are at the start of a step (after pending moves). After
//   each step: trigger enters, then trigger stays (each later step a pair still
//   overlaps), then collision enters, to both sides and, for a collider on a child, also
//   to its body's object. Triggers report between any two kinds of body; two solid
//   colliders meet only when at least one of their bodies is dynamic.
// - A moving body on a child keeps its own motion; a body on a child that does not move
//   follows its parent.
// - Inactive or destroyed objects take no part from the moment they go.
class PhysicsSystem final : public Subsystem {
public:
    static constexpr Vec2 kGravity{0, -9.81f};

    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    void physicsStep(Engine& engine, float dt) override;
    void componentAdded(Component& c) override;
    void componentRemoved(Component& c) override;
    void objectDeactivated(SceneObject& root) override;

private:
    class World;
    Engine& engine_;
    std::unique_ptr<World> world_;
};

}  // namespace af
