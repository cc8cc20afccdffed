/*
 * Runs the game's objects and behaviours: it makes them, wakes and enables them, calls them frame
 * by frame and removes the destroyed ones. A behaviour's flags decide which dispatch lists it is
 * on, and relist brings the lists into line after a change, so a pass need not look at behaviours
 * it would skip. Callbacks may create, disable or destroy things while a pass runs, so destroying
 * only marks and queues, and removeDestroyed frees the memory later. Objects and their serial
 * numbers lie in two parallel lists in creation order, which removal relies on to find them.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "platform/core/current.h"
#include "platform/core/log.h"

namespace af {

namespace {

// The flag stands in for a dynamic_cast, so it must be set on nothing but a Behaviour. c must not
// be null.
Behaviour* asBehaviour(Component* c) { return c->isBehaviour() ? static_cast<Behaviour*>(c) : nullptr; }

// Visits a parent before its children. Returning early from f skips nothing below, and f must not
// add or remove children, since the child list is being walked.
template <class F>
void forSubtree(SceneObject& o, F&& f) {
    f(o);
    for (auto* c : o.children()) forSubtree(*c, f);
}

}  // namespace

// enabledNow_ already means awake, enabled and active in the hierarchy; testing it alone
// keeps dispatch on the behaviour's own cache line.
inline bool Engine::runnable(const Behaviour* b) { return b->enabledNow_ && !b->destroyed(); }

// The flag changes before relist, which reads it through runnable. Callers run onEnable or
// onDisable afterwards, so the callback already sees the new state.
void Engine::setEnabledNow(Behaviour& b, bool on) {
    b.enabledNow_ = on;
    relist(b);
}

// Keeps the behaviour on exactly the lists whose passes would call it now.
void Engine::relist(Behaviour& b) {
    // 0 is on no list, 1 waits for its start, 2 is on the lists of its update callbacks. A
    // behaviour enabled for the first time goes 0 to 1, then 2 after the start pass; disabled and
    // enabled again, it goes 2, 0, 2 and does not start twice.
    const std::uint8_t want = !runnable(&b) ? 0 : b.started_ ? 2 : 1;
    if (want == b.listed_) return;
    const unsigned calls = b.callbacks_;
    auto each = [&](auto&& f) {
        if (calls & kFixedUpdate) f(fixedUpdates_);
        if (calls & kUpdate) f(updates_);
        if (calls & kLateUpdate) f(lateUpdates_);
    };
    // The same callback bits pick the lists when leaving as when joining, so they must not change
    // while it is listed.
    if (b.listed_ == 1) starts_.remove(b, b.order_);
    else if (b.listed_ == 2) each([&](DispatchList& l) { l.remove(b, b.order_); });
    b.listed_ = want;
    if (want == 1) starts_.add(b, b.order_);
    else if (want == 2) each([&](DispatchList& l) { l.add(b, b.order_); });
}

Engine::Engine() {
    // What a busy scene keeps running at once; growing past it is rare.
    routines_.reserve(512);
    newRoutines_.reserve(128);
    endingScratch_.reserve(256);
    removalQueue_.reserve(256);
    removalScratch_.reserve(256);
    activatedScratch_.reserve(256);
    disabledScratch_.reserve(256);
    previous_ = Current<Engine>::install(this);
    const auto seed = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // Two generators from one seed: drawing for visuals does not advance the gameplay sequence.
    gameplayRandom_.reseed(seed);
    visualRandom_.reseed(visualSeed(seed));
#ifdef __ANDROID__
    platform_ = Platform::Android;
#endif
}

Engine::~Engine() {
    // Clearing the lists would not destroy the routines, so each handle is destroyed by hand,
    // while the objects still exist.
    for (auto& r : routines_) r.handle.destroy();
    for (auto& r : newRoutines_) r.handle.destroy();
    routines_.clear();
    newRoutines_.clear();
    invocations_.clear();
    newInvocations_.clear();
    // Components may reach the engine while being freed.
    objects_.clear();
    // Comes last, so that a component being freed can still reach this engine through current().
    Current<Engine>::uninstall(this, previous_);
}

Engine& Engine::current() {
    Engine* e = Current<Engine>::get();
    // An engine must be installed: where asserts are off, nothing else stops a null from being
    // dereferenced.
    assert(e && "no engine");
    return *e;
}

// ---------------------------------------------------------------- objects

SceneObject& Engine::create(std::string name, SceneObject* parent) {
    // Holes make room before the list grows: a steady scene then never allocates here.
    if (objectHoles_ && objects_.size() == objects_.capacity()) closeObjectHoles();
    // The list may move its pointers as it grows, but the object itself stays put, so references
    // to it hold until it is removed.
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
    SceneObject& o = *objects_.back();
    o.serial_ = objectsCreated_++;
    // One serial for each slot, in rising order. dropObjects searches these numbers, so both lists
    // must grow and shrink together.
    objectSerials_.push_back(o.serial_);
    // While a scene is loading, a new root belongs to that scene rather than the active one. A
    // child takes its parent's scene below.
    if (!parent) o.scene_ = detail::internedId(loadingScene_.empty() ? activeScene_ : loadingScene_);
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        o.activeInHierarchy_ = parent->activeInHierarchy_;
        o.scene_ = parent->scene_;
    }
    return o;
}

void Engine::build(const std::function<void()>& fn) {
    ++buildDepth_;
    fn();
    // Only the outermost scope wakes what was made: a build inside a build goes from depth 2 to 1
    // and leaves its objects for the outer one.
    if (--buildDepth_ == 0) flushCreated();
}

SceneObject& Engine::instantiate(const Template& t, Vec3 position, float rotationDeg, SceneObject* parent) {
    assert(t && "instantiating an empty template");
    // A build scope of its own, without wrapping the steps in a std::function.
    ++buildDepth_;
    SceneObject& root = t(*this);
    // Parent, position and rotation are set before the flush, so an awake finds the object where
    // it belongs.
    if (parent) root.setParent(parent, false);
    root.setPosition(position);
    root.setRotation(rotationDeg);
    if (--buildDepth_ == 0) flushCreated();
    return root;
}

void Engine::destroy(SceneObject& obj) {
    if (obj.destroyed_) return;
    forSubtree(obj, [&](SceneObject& o) {
        // Marks the whole subtree at once, and relist takes its behaviours off their lists, so a
        // pass under way no longer reaches them. enabledNow_ stays set: removeDestroyed reads it
        // to know that onDisable is still owed.
        o.destroyed_ = true;
        for (auto& c : o.components_) {
            c->destroyed_ = true;
            if (c->watched_) tellDestroyed(*c);
            if (auto* b = asBehaviour(c.get())) relist(*b);
        }
    });
    cancelRoutinesUnder(obj);
    // Only the top of the subtree is queued, as collectRemoved walks down from it. If the object
    // was queued earlier for a lost component, that entry serves, because destroyed_ is read at
    // collection.
    if (!obj.queued_) {
        obj.queued_ = true;
        removalQueue_.push_back(&obj);
    }
    anyDestroyed_ = true;
}

void Engine::destroy(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    if (c.watched_) tellDestroyed(c);
    if (auto* b = asBehaviour(&c)) {
        relist(*b);
        stopRoutines(*b);
    }
    // The owner is queued, not the component. It is not marked destroyed itself, so removal takes
    // out just its marked components.
    if (SceneObject& o = *c.owner_; !o.queued_) {
        o.queued_ = true;
        removalQueue_.push_back(&o);
    }
    anyDestroyed_ = true;
}

void Engine::tellDestroyed(Component& c) {
    for (auto* s : subsystems_) s->componentDestroyed(c);
}

void Engine::keepAlive(SceneObject& obj) {
    // Climbs to the root first, so asking for a child keeps its whole tree. Objects that join the
    // tree later are not marked by this call.
    SceneObject* root = &obj;
    while (root->parent_) root = root->parent_;
    forSubtree(*root, [](SceneObject& o) { o.keepAlive_ = true; });
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    // Scans in creation order, so the oldest match wins. Holes, destroyed objects and inactive
    // ones are passed over.
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag() == tag) return o.get();
    return nullptr;
}

void Engine::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    // Appends to out without clearing it, so a caller that reuses the list must empty it first.
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag() == tag) out.push_back(o.get());
}

SceneObject* Engine::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && *o->name_ == name) return o.get();
    return nullptr;
}

// ---------------------------------------------------------------- behaviours

void Engine::attachBehaviour(Behaviour& b, unsigned callbacks) {
    b.callbacks_ = static_cast<std::uint16_t>(callbacks);
    // Rising numbers give the dispatch lists their creation order, and are the key by which a
    // behaviour is found there again.
    b.order_ = behavioursMade_++;
    SceneObject& o = b.object();
    if (buildDepth_ > 0) {
        // Inside a build nothing wakes yet: the object is listed and flushCreated does it once the
        // outermost scope ends.
        if (o.wakeListed_ == 0) {  // once each, however many behaviours it gets
            ++o.wakeListed_;
            createdDuringBuild_.push_back(&o);
        }
        return;
    }
    if (o.activeInHierarchy_ && !o.destroyed_) {
        // Set before the call, so that an awake which changes its own enabled state gets through
        // behaviourEnabledChanged. On an inactive object none of this runs, and hierarchyChanged
        // wakes the behaviour later.
        b.awoken_ = true;
        if (callbacks & kAwake) b.awake();
        // Everything is asked again because awake may have disabled, enabled or destroyed the
        // behaviour, or deactivated its object.
        if (b.enabled_ && !b.enabledNow_ && o.activeInHierarchy_ && !b.destroyed()) {
            setEnabledNow(b, true);
            if (callbacks & kOnEnable) b.onEnable();
        }
    }
}

void Engine::flushCreated() {
    // The scratch lists are lent out for the call; an awake that builds again (a nested
    // flush) finds them empty and uses lists of its own.
    std::vector<SceneObject*> batch;
    std::vector<Behaviour*> woken;
    batch.swap(batchScratch_);
    woken.swap(wokenScratch_);
    while (!createdDuringBuild_.empty()) {
        batch.clear();
        batch.swap(createdDuringBuild_);
        // Reset before any awake runs, so that an awake which builds can list the same object
        // anew.
        for (auto* o : batch) o->wakeListed_ = 0;
        woken.clear();
        for (auto* o : batch) {
            if (o->destroyed_ || !o->activeInHierarchy_) continue;
            // Read by index with the size asked each time, since an awake may add components to
            // this object and move the list.
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                auto* b = asBehaviour(o->components_[i].get());
                if (!b || b->awoken_ || b->destroyed()) continue;
                b->awoken_ = true;
                woken.push_back(b);
                if (b->callbacks_ & kAwake) b->awake();
            }
        }
        // onEnable waits until the batch has been through awake, so it can use what the others set
        // up there. Those an awake destroyed, disabled or already enabled are left out.
        for (auto* b : woken) {
            if (b->destroyed() || b->enabledNow_ || !b->enabled_ || !b->object().activeInHierarchy_) continue;
            setEnabledNow(*b, true);
            if (b->callbacks_ & kOnEnable) b->onEnable();
        }
    }
    batch.clear();
    woken.clear();
    // The batch went back as createdDuringBuild_'s storage; keep whichever is larger.
    if (batch.capacity() > createdDuringBuild_.capacity()) batch.swap(createdDuringBuild_);
    batchScratch_.swap(batch);
    wokenScratch_.swap(woken);
}

void Engine::hierarchyChanged(SceneObject& root, bool nowActive) {
    // The scratch lists are stacks shared with the calls that the callbacks below make in
    // turn: each call uses the part past where it found them, read by index, and leaves
    // them as it found them.
    if (!nowActive) {
        const std::size_t from = disabledScratch_.size();
        forSubtree(root, [&](SceneObject& o) {
            // An object already inactive has nothing to switch off, though its children are still
            // visited.
            if (!o.activeInHierarchy_) return;
            o.activeInHierarchy_ = false;
            for (auto& c : o.components_)
                if (auto* b = asBehaviour(c.get()); b && b->enabledNow_) disabledScratch_.push_back(b);
        });
        const std::size_t to = disabledScratch_.size();
        // Flags are down and routines cancelled for the whole subtree before the first onDisable,
        // so no callback sees it half switched off.
        cancelRoutinesUnder(root);
        for (std::size_t i = from; i < to; ++i) {
            Behaviour* b = disabledScratch_[i];
            setEnabledNow(*b, false);
            if (b->callbacks_ & kOnDisable) b->onDisable();
        }
        disabledScratch_.resize(from);
        for (auto* s : subsystems_) s->objectDeactivated(root);
        return;
    }
    const std::size_t from = activatedScratch_.size();
    // Children keep their own flag: only those active by themselves follow the parent.
    auto activate = [&](auto&& self, SceneObject& o) -> void {
        // An object switched off by itself stops the walk, so everything below it stays inactive
        // too.
        if (!o.activeSelf_) return;
        o.activeInHierarchy_ = true;
        activatedScratch_.push_back(&o);
        for (auto* c : o.children_) self(self, *c);
    };
    activate(activate, root);
    const std::size_t to = activatedScratch_.size();
    if (buildDepth_ > 0) {
        for (std::size_t i = from; i < to; ++i) {
            SceneObject* o = activatedScratch_[i];
            // Counted as listed, so attachBehaviour will not add it again. Should it already be
            // listed, the second visit does no harm: awoken_ and enabledNow_ make flushCreated
            // skip what is done.
            ++o->wakeListed_;
            createdDuringBuild_.push_back(o);
        }
        activatedScratch_.resize(from);
        return;
    }
    // Here each behaviour gets awake and onEnable together, unlike the two rounds of flushCreated.
    // The active flag is read again each time, as an earlier callback may have switched the object
    // off.
    for (std::size_t k = from; k < to; ++k) {
        SceneObject* o = activatedScratch_[k];
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            auto* b = asBehaviour(o->components_[i].get());
            if (!b || b->destroyed() || !o->activeInHierarchy_) continue;
            if (!b->awoken_) {
                b->awoken_ = true;
                if (b->callbacks_ & kAwake) b->awake();
            }
            if (b->enabled_ && !b->enabledNow_ && o->activeInHierarchy_) {
                setEnabledNow(*b, true);
                if (b->callbacks_ & kOnEnable) b->onEnable();
            }
        }
    }
    activatedScratch_.resize(from);
}

void Engine::behaviourEnabledChanged(Behaviour& b) {
    // Before awake or on an inactive object the wish just stays in enabled_, to be read when the
    // object wakes or is activated. A call that changes nothing falls through both branches.
    if (!b.awoken_ || !b.object().activeInHierarchy_) return;
    if (b.enabled_ && !b.enabledNow_) {
        setEnabledNow(b, true);
        if (b.callbacks_ & kOnEnable) b.onEnable();
    } else if (!b.enabled_ && b.enabledNow_) {
        setEnabledNow(b, false);
        if (b.callbacks_ & kOnDisable) b.onDisable();
    }
}

// ---------------------------------------------------------------- contacts

void Engine::dispatchContact(SceneObject& self, Collider& other, unsigned kind) {
    if (self.destroyed_ || !self.activeInHierarchy_) return;
    // By index, as a contact callback may add components to this object.
    for (std::size_t i = 0; i < self.components_.size(); ++i) {
        auto* b = asBehaviour(self.components_[i].get());
        // Asked for each behaviour in turn, so one that an earlier callback disabled or destroyed
        // is not told. started_ is not asked: a contact can arrive before start.
        if (!b || !(b->callbacks_ & kind) || !runnable(b)) continue;
        if (kind == kTriggerEnter) b->onTriggerEnter(other);
        else if (kind == kTriggerStay) b->onTriggerStay(other);
        else b->onCollisionEnter(other);
    }
}
void Engine::dispatchTriggerEnter(SceneObject& self, Collider& other) { dispatchContact(self, other, kTriggerEnter); }
void Engine::dispatchTriggerStay(SceneObject& self, Collider& other) { dispatchContact(self, other, kTriggerStay); }
void Engine::dispatchCollisionEnter(SceneObject& self, Collider& other) { dispatchContact(self, other, kCollisionEnter); }

// ---------------------------------------------------------------- frame

// Runnable means awake as well: onEnable runs only after awake.
void Engine::runStartPass() {
    if (starts_.empty()) return;
    starts_.run([this](Behaviour& b) {
        // Marked and moved to the update lists before start runs. This happens without a start
        // callback too, or the behaviour would never be updated. Leaving starts_ during its own
        // pass is fine, as it leaves a hole.
        b.started_ = true;
        relist(b);
        if (b.callbacks_ & kStart) b.start();
    });
}

void Engine::runFixedStep() {
    // Run before every step, so a behaviour enabled in the previous one starts before its first
    // fixedUpdate.
    runStartPass();
    fixedUpdates_.run([](Behaviour& b) { b.fixedUpdate(); });
    for (auto* s : subsystems_) s->physicsStep(*this, Time::kFixedStep);
    // A loop of its own: each subsystem has finished its physics step before any is told that the
    // step is done.
    for (auto* s : subsystems_) s->fixedStepDone(*this);
}

void Engine::frame(float realDeltaSeconds) {
    assert(!inFrame_);
    inFrame_ = true;
    ++time_.frameCount;
    // Negative time counts as none, and the cap bounds how many fixed steps one long frame can
    // bring on.
    const float dt = std::min(std::max(realDeltaSeconds, 0.0f), Time::kMaxFrame);
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += realDeltaSeconds;
    // A fifth of the way to the new value each frame: 0.016 smoothed and a frame of 0.026 give
    // 0.0128 + 0.0052 = 0.018. The first frame has nothing to blend with.
    time_.smoothDeltaTime = time_.frameCount == 1 ? dt : time_.smoothDeltaTime * 0.8f + dt * 0.2f;

    // 1. input
    input_.beginFrame();
    for (auto* s : subsystems_) s->gatherInput(*this);
    // 2. start pass
    runStartPass();
    // 3. fixed steps
    const float scaled = dt * time_.timeScale;
    time_.time += scaled;
    // During fixed steps deltaTime reads as the step length; the scaled frame time is put back
    // after the loop.
    time_.deltaTime = Time::kFixedStep;
    time_.inFixedStep = true;
    // Runs the whole steps owed and carries the rest over: with 2.5 steps owed, two run and half a
    // step waits for the next frame. The small allowance keeps rounding from delaying a step that
    // is due.
    while (time_.time - time_.fixedTime >= Time::kFixedStep - 1e-7) {
        time_.fixedTime += Time::kFixedStep;
        if (!profiling_) {
            runFixedStep();
            continue;
        }
        const auto begin = std::chrono::steady_clock::now();
        runFixedStep();
        stats_.fixedStepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++stats_.fixedSteps;
    }
    time_.inFixedStep = false;
    time_.deltaTime = scaled;
    // 4. start pass, 5. update
    runStartPass();
    updates_.run([](Behaviour& b) { b.update(); });
    for (auto* s : subsystems_) s->afterUpdate(*this);
    // 6. routines and timers
    runRoutines();
    runInvocations();
    // 7. late update
    lateUpdates_.run([](Behaviour& b) { b.lateUpdate(); });
    for (auto* s : subsystems_) s->afterLateUpdate(*this);
    // 8. scene change, 9. removal
    applySceneChange();
    removeDestroyed();
    // runStartPass skips a list that holds nothing but holes, so starts_ needs tidying here. The
    // update and late update lists run every frame and close their own.
    starts_.tidy();
    fixedUpdates_.tidy();
    inFrame_ = false;
    // 10. render
    for (auto* s : subsystems_) s->render(*this);
    for (auto* s : subsystems_) s->frameEnded(*this);
}

// The queued objects and every object under a destroyed one, once each, in creation
// order: the order a scan of all objects would meet them in.
void Engine::collectRemoved(std::vector<SceneObject*>& out) {
    out.clear();
    for (SceneObject* root : removalQueue_) {
        if (!root->destroyed_) {
            out.push_back(root);  // only some of its components go
            continue;
        }
        forSubtree(*root, [&](SceneObject& o) { out.push_back(&o); });
    }
    std::sort(out.begin(), out.end(), [](const SceneObject* a, const SceneObject* b) { return a->serial_ < b->serial_; });
    // An object can be met twice, once by itself and once under its parent. With child 7 destroyed
    // before parent 3, the walk gives 7, 3, 7; sorting gives 3, 7, 7 and this leaves 3, 7. Serials
    // are unique, so equal entries are neighbours.
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void Engine::removeDestroyed() {
    // Goes round again while callbacks destroy more. The flag is cleared first, so a destroy
    // during this round is noticed.
    while (anyDestroyed_) {
        anyDestroyed_ = false;
        // Last callbacks first, while everything is still in place; only what was
        // destroyed before this pass hears them.
        // Reused between frames; a nested removal (a load from onDestroy) just gets a fresh one.
        std::vector<Behaviour*> ending;
        ending.swap(endingScratch_);
        std::vector<SceneObject*> dead;
        dead.swap(removalScratch_);
        collectRemoved(dead);
        for (SceneObject* o : dead)
            for (auto& c : o->components_)
                if (c->destroyed_)
                    if (auto* b = asBehaviour(c.get())) ending.push_back(b);
        for (auto* b : ending) {
            if (b->enabledNow_) {
                // destroy has already taken it off the lists, so this mainly settles the flag
                // before onDisable.
                setEnabledNow(*b, false);
                if (b->callbacks_ & kOnDisable) b->onDisable();
            }
            if (b->awoken_ && (b->callbacks_ & kOnDestroy)) b->onDestroy();
        }
        // Everything destroyed by now goes, what those callbacks destroyed included.
        collectRemoved(dead);
        removalQueue_.clear();
        for (SceneObject* o : dead) {
            // A survivor that lost only components must be able to queue again.
            o->queued_ = false;
            // Subsystems hear of the component while it is still whole; it is deleted just below,
            // or later along with its object.
            for (auto& c : o->components_)
                if (c->destroyed_)
                    for (auto* s : subsystems_) s->componentRemoved(*c);
            if (!o->destroyed_)
                o->components_.eraseIf([](detail::Held<Component> c) {
                    if (!c->destroyed_) return false;
                    delete c.get();
                    return true;
                });
        }
        for (SceneObject* o : dead) {
            if (!o->destroyed_) continue;
            // Only a surviving parent needs its child list mended. All the dead are still
            // allocated here, so reading the parent's flag is sound; dropObjects must come after.
            if (o->parent_ && !o->parent_->destroyed_) {
                o->parent_->children_.eraseIf([o](const SceneObject* s) { return s == o; });
            }
        }
        // This list holds plain pointers, which would dangle once the objects are freed.
        if (!createdDuringBuild_.empty())
            std::erase_if(createdDuringBuild_, [](SceneObject* o) { return o->destroyed_; });
        dropObjects(dead);
        ending.clear();
        endingScratch_.swap(ending);
        dead.clear();
        removalScratch_.swap(dead);
    }
}

// `dead` is in creation order, like objects_: each is found by its number from where
// the last one was, reading neither the objects kept nor those between.
void Engine::dropObjects(const std::vector<SceneObject*>& dead) {
    std::size_t at = 0;
    for (SceneObject* o : dead) {
        if (!o->destroyed_) continue;
        const std::uint64_t serial = o->serial_;
        // Those that go together were mostly made together: gallop, then halve.
        std::size_t lo = at, step = 1;
        // Probes 1, 3, 7, 15 slots past the start until a serial is not below the one sought. For
        // a slot 5 ahead, 1 and 3 fall short and 7 does not, so the search is left with slots 3 to
        // 7.
        while (lo + step < objectSerials_.size() && objectSerials_[lo + step] < serial) {
            lo += step;
            step *= 2;
        }
        // One past the last probe, since that slot may itself be the match.
        const std::size_t hi = std::min(lo + step + 1, objectSerials_.size());
        at = static_cast<std::size_t>(
            std::lower_bound(objectSerials_.begin() + static_cast<std::ptrdiff_t>(lo),
                             objectSerials_.begin() + static_cast<std::ptrdiff_t>(hi), serial) -
            objectSerials_.begin());
        assert(at < objects_.size() && objects_[at].get() == o && "a removed object was not among the objects");
        // Frees the object but keeps its slot and serial, so the serials stay sorted and the next
        // search can go on from here.
        objects_[at].reset();
        ++objectHoles_;
        ++at;
    }
    // Both limits must be passed: 200 slots wait for 65 holes, 1000 slots for 251.
    if (objectHoles_ > 64 && objectHoles_ * 4 > objects_.size()) closeObjectHoles();
}

void Engine::closeObjectHoles() const {
    std::size_t keep = 0;
    // Moves objects and serials down in step and in order. Slot numbers change, so no index into
    // objects_ may be kept across this call; the objects' addresses stay the same.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]) continue;
        if (keep != i) {
            objects_[keep] = std::move(objects_[i]);
            objectSerials_[keep] = objectSerials_[i];
        }
        ++keep;
    }
    objects_.resize(keep);
    objectSerials_.resize(keep);
    objectHoles_ = 0;
}

void Engine::addSubsystem(Subsystem* s) {
    subsystems_.push_back(s);
    // A latecomer is told of the components already there, so it need not be added before the
    // scene is built.
    for (auto& o : objects_)
        if (o)
            for (auto& c : o->components_)
                if (!c->destroyed_) s->componentAdded(*c);
}

void Engine::removeSubsystem(Subsystem* s) {
    // Only forgets the pointer: the subsystem gets no componentRemoved calls and is not deleted.
    subsystems_.erase(std::remove(subsystems_.begin(), subsystems_.end(), s), subsystems_.end());
}

}  // namespace af
