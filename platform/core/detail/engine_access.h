/*
 * Passes calls through to the engine, one static function for each entry, and keeps no state of
 * its own. The engine comes first in each call, so nothing here depends on which one is current.
 * Strings, functions and routines taken by value are moved on, which leaves the checks and the
 * order of effects to the engine.
 */
#pragma once
#include <functional>
#include <string>
#include <utility>

#include "platform/core/engine.h"

namespace af::detail {

// The engine's calls that only its own parts make: objects and behaviours telling it of
// their changes, behaviours' routines and invocations, and the physics layer's contacts.
struct EngineAccess {
    // The engine keeps callbacks in 16 bits, so a flag above those would be lost.
    static void attachBehaviour(Engine& e, Behaviour& b, unsigned callbacks) { e.attachBehaviour(b, callbacks); }
    static void hierarchyChanged(Engine& e, SceneObject& root, bool nowActive) { e.hierarchyChanged(root, nowActive); }
    static void behaviourEnabledChanged(Engine& e, Behaviour& b) { e.behaviourEnabledChanged(b); }
    static void noteRenameOrMove(Engine& e) { e.noteRenameOrMove(); }

    static void startRoutine(Engine& e, Behaviour& owner, Routine routine) { e.startRoutine(owner, std::move(routine)); }
    static void stopRoutines(Engine& e, Behaviour& owner) { e.stopRoutines(owner); }
    static void addInvocation(Engine& e, Behaviour& owner, std::string name, float delay, float interval,
                              std::function<void()> fn) {
        e.addInvocation(owner, std::move(name), delay, interval, std::move(fn));
    }
    static void cancelInvocations(Engine& e, Behaviour& owner, const std::string& name) {
        e.cancelInvocations(owner, name);
    }
    static bool hasInvocation(const Engine& e, const Behaviour& owner, const std::string& name) {
        return e.hasInvocation(owner, name);
    }

    // Tells self alone: a contact that both sides should hear of takes two calls.
    static void triggerEnter(Engine& e, SceneObject& self, Collider& other) { e.dispatchTriggerEnter(self, other); }
    static void triggerStay(Engine& e, SceneObject& self, Collider& other) { e.dispatchTriggerStay(self, other); }
    static void collisionEnter(Engine& e, SceneObject& self, Collider& other) { e.dispatchCollisionEnter(self, other); }
};

}  // namespace af::detail
