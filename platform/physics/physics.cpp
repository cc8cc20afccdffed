/*
 * Ties the simulation held in World to the engine by forwarding each subsystem callback to it.
 */
#include "platform/physics/physics.h"

#include <memory>

#include "platform/physics/detail/world.h"

namespace af {

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine), world_(std::make_unique<World>(engine)) {
    engine_.addSubsystem(this);
}

// Members are destroyed after this body runs, so world_ still exists while the engine drops the
// subsystem.
PhysicsSystem::~PhysicsSystem() { engine_.removeSubsystem(this); }

void PhysicsSystem::physicsStep(Engine&, float dt) { world_->step(dt); }
void PhysicsSystem::componentAdded(Component& c) { world_->added(c); }
void PhysicsSystem::componentRemoved(Component& c) { world_->removed(c); }
void PhysicsSystem::objectDeactivated(SceneObject& root) { world_->deactivated(root); }

}  // namespace af
