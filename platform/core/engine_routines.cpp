// Routines and repeated invocations: started by behaviours, resumed in the routine pass.
#include <algorithm>

#include "platform/core/engine.h"

namespace af {

// Runs the routine to its first wait inside this call and lists what remains for runRoutines.
// After release() the handle belongs here, so each way out destroys or stores it; a routine that
// ends without waiting is never listed.
void Engine::startRoutine(Behaviour& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    if (owner.destroyed() || owner.object().destroyed_ || !owner.object().activeInHierarchy_) {
        h.destroy();  // an inactive object runs no routines
        return;
    }
    h.promise().waitFrame = time_.frameCount;
    h.resume();
    if (h.done() || h.promise().cancelled) {
        h.destroy();
        return;
    }
    (inRoutinePass_ ? newRoutines_ : routines_).push_back({h, Ref<Behaviour>(owner)});
    // Counts listed routines only; runRoutines takes one off for each it destroys. stopRoutines
    // and cancelRoutinesUnder skip their scans on a zero count, so it must match the lists.
    ++owner.routines_;
}

// Only sets flags; runRoutines destroys the coroutines, so a listed routine can stop itself while
// it runs.
void Engine::stopRoutines(Behaviour& owner) {
    if (owner.routines_ == 0) return;
    for (auto* list : {&routines_, &newRoutines_})
        for (auto& r : *list)
            if (r.owner.get() == &owner) r.handle.promise().cancelled = true;
}

// Removal and deactivation call this for every subtree: the lists are scanned only when
// a behaviour in it owns a routine.
void Engine::cancelRoutinesUnder(SceneObject& root) {
    if (routines_.empty() && newRoutines_.empty()) return;
    auto owns = [](auto&& self, const SceneObject& o) -> bool {
        for (const auto& c : o.components_)
            if (c->isBehaviour() && static_cast<const Behaviour&>(*c).routines_) return true;
        for (const SceneObject* child : o.children_)
            if (self(self, *child)) return true;
        return false;
    };
    if (!owns(owns, root)) return;
    for (auto* list : {&routines_, &newRoutines_})
        for (auto& r : *list) {
            Behaviour* b = r.owner.get();
            if (!b || b->object().isDescendantOf(root)) r.handle.promise().cancelled = true;
        }
}

// Resumes each routine whose wait is over and packs the survivors to the front in their old order.
// Routines started meanwhile go to newRoutines_, so routines_ does not grow under the loop; they
// are first looked at in the next pass.
void Engine::runRoutines() {
    inRoutinePass_ = true;
    const long long frame = time_.frameCount;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry entry = routines_[i];
        auto& p = entry.handle.promise();
        Behaviour* owner = entry.owner.get();
        bool alive = !p.cancelled && owner && !owner->destroyed() && !owner->object().destroyed_ &&
                     owner->object().activeInHierarchy_;
        if (alive) {
            bool ready = false;
            switch (p.wait) {
                // With waitFrame 10, even a wait of zero seconds holds until frame 11.
                case WaitKind::Seconds: ready = frame > p.waitFrame && time_.time >= p.until; break;
                case WaitKind::NextFrame: ready = frame > p.waitFrame; break;
                case WaitKind::Operation: ready = frame > p.waitFrame && (!p.operation || p.operation->done); break;
                case WaitKind::None: ready = true; break;
            }
            if (ready) {
                p.wait = WaitKind::None;
                p.operation.reset();
                entry.handle.resume();
                if (entry.handle.done() || p.cancelled) alive = false;
            }
        }
        if (alive) {
            routines_[keep++] = entry;
        } else {
            entry.handle.destroy();
            // The count is touched only through the Ref, as the owner's end may be why the routine
            // is dropped.
            if (Behaviour* b = entry.owner.get()) --b->routines_;
        }
    }
    routines_.resize(keep);
    inRoutinePass_ = false;
    for (auto& r : newRoutines_) routines_.push_back(r);
    newRoutines_.clear();
}

void Engine::addInvocation(Behaviour& owner, std::string name, float delay, float interval,
                           std::function<void()> fn) {
    (inRoutinePass_ ? newInvocations_ : invocations_)
        .push_back({Ref<Behaviour>(owner), std::move(name), time_.time + delay, interval, std::move(fn)});
}

// An empty name matches every invocation of the owner. Flagged entries stay listed until
// runInvocations erases them after its loop.
void Engine::cancelInvocations(Behaviour& owner, const std::string& name) {
    for (auto* list : {&invocations_, &newInvocations_})
        for (auto& inv : *list)
            if (inv.owner.get() == &owner && (name.empty() || inv.name == name)) inv.done = true;
}

bool Engine::hasInvocation(const Behaviour& owner, const std::string& name) const {
    for (auto* list : {&invocations_, &newInvocations_})
        for (auto& inv : *list)
            if (!inv.done && inv.owner.get() == &owner && (name.empty() || inv.name == name)) return true;
    return false;
}

void Engine::runInvocations() {
    inRoutinePass_ = true;
    for (std::size_t i = 0; i < invocations_.size(); ++i) {
        auto& inv = invocations_[i];
        Behaviour* owner = inv.owner.get();
        if (!owner || owner->destroyed() || owner->object().destroyed_) inv.done = true;
        // An inactive owner keeps its invocation and next stands still, so an overdue one fires in
        // the first pass after reactivation.
        if (inv.done || !owner->object().activeInHierarchy_ || time_.time < inv.next) continue;
        // Marked before the call, so a one-shot no longer counts in hasInvocation while its fn
        // runs. A repeating one advances from its due time: due at 1.0 with interval 0.5 and run
        // at 1.2, it is next due at 1.5. When late by several intervals it fires once per pass
        // until next catches up.
        if (inv.interval < 0) inv.done = true;
        else inv.next += inv.interval;
        // The call may add invocations (they wait in newInvocations_) or cancel this one
        // (a flag): the entry stays where it is.
        inv.fn();
    }
    inRoutinePass_ = false;
    std::erase_if(invocations_, [](const Invocation& inv) { return inv.done; });
    for (auto& inv : newInvocations_) invocations_.push_back(std::move(inv));
    newInvocations_.clear();
}

}  // namespace af
