#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/dispatch_list.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/core/detail/engine_records.h"

namespace af {

class Engine;
namespace detail {
struct EngineAccess;
}

// A presentation or device layer hooked into the frame (physics, drawing, audio, input).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void gatherInput(Engine&) {}                 // step 1
    virtual void physicsStep(Engine&, float /*dt*/) {}   // inside each fixed step, after fixedUpdate
    virtual void fixedStepDone(Engine&) {}               // each fixed step's end, its contacts heard
    virtual void afterUpdate(Engine&) {}                 // after update, before routines (animation)
    virtual void afterLateUpdate(Engine&) {}             // after lateUpdate (audio, UI layout)
    virtual void render(Engine&) {}                      // step 10, when drawing
    virtual void frameEnded(Engine&) {}                  // after step 10: the frame's state is final
    virtual void componentAdded(Component&) {}           // also for those present when the subsystem is added
    virtual void componentRemoved(Component&) {}         // before a component is freed
    virtual void componentDestroyed(Component&) {}       // at once, for one that asked (watchDestruction)
    virtual void objectDeactivated(SceneObject&) {}      // a subtree left the hierarchy
};

// A factory that builds a fresh object tree; returns its root. Copies share the one
// factory, so that handing a template to a behaviour's field allocates nothing.
class Template {
public:
    using Build = std::function<SceneObject&(Engine&)>;
    Template() = default;
    Template(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Template> &&
                                                std::is_invocable_r_v<SceneObject&, F&, Engine&>>>
    Template(F&& f) : build_(std::make_shared<const Build>(std::forward<F>(f))) {}

    SceneObject& operator()(Engine& e) const { return (*build_)(e); }
    explicit operator bool() const { return build_ && *build_; }

private:
    std::shared_ptr<const Build> build_;
};

using SceneBuilder = std::function<void(Engine&)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine behaviours and routines run under; set by the constructor.
    static Engine& current();

    // ---- objects
    // Creating objects: inside a build scope (scene loads, template instantiation,
    // explicit build()) awake/onEnable wait until the scope closes so that fields can be
    // set first; outside one they run at once.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    void build(const std::function<void()>& fn);
    SceneObject& instantiate(const Template& t, Vec3 position, float rotationDeg = 0,
                             SceneObject* parent = nullptr);
    void destroy(SceneObject& obj);  // at the end of the frame
    void destroy(Component& c);
    void keepAlive(SceneObject& obj);  // survives scene loads (root objects)

    SceneObject* findWithTag(std::string_view tag) const;   // active only
    void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    SceneObject* find(std::string_view name) const;          // active only
    template <class T>
    T* findOfType(bool includeInactive = false) const;
    template <class T>
    void findAllOfType(std::vector<T*>& out, bool includeInactive = false) const;
    // In creation order.
    const std::vector<std::unique_ptr<SceneObject>>& objects() const {
        if (objectHoles_) closeObjectHoles();
        return objects_;
    }
    // Objects made since the engine was, counted as they are made.
    std::uint64_t objectsCreated() const { return objectsCreated_; }

    // ---- scenes
    void registerScene(std::string name, int buildIndex, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    bool sceneNameOf(int index, std::string& out) const;
    // "At once": takes effect after the current operation, at the end of the frame's late
    // updates; outside a frame, immediately. Unknown names are refused with a log line.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);
    const std::string& activeScene() const { return activeScene_; }
    int activeSceneIndex() const;
    void onSceneChange(std::function<void()> fn) { sceneChangeListeners_.push_back(std::move(fn)); }
    // Called with the scene's name once the old scene is gone and before the new one is
    // built: what the new scene starts from is all in place then.
    void onSceneBuild(std::function<void(const std::string&)> fn) { sceneBuildListeners_.push_back(std::move(fn)); }

    // ---- frame
    void frame(float realDeltaSeconds);
    bool inFrame() const { return inFrame_; }
    // Inside a frame or a scene's build: where the game itself runs, as opposed to a tool
    // (a script, a bot) reading between frames.
    bool running() const { return inFrame_ || !loadingScene_.empty(); }
    void addSubsystem(Subsystem* s);
    void removeSubsystem(Subsystem* s);
    const std::vector<Subsystem*>& subsystems() const { return subsystems_; }

    // Time spent in fixed steps (start pass, fixedUpdate, physics, contacts), measured
    // only while profiling is on.
    struct Stats {
        long long fixedSteps = 0;
        double fixedStepSeconds = 0;
    };
    void setProfiling(bool on) { profiling_ = on; }
    const Stats& stats() const { return stats_; }

    // ---- services
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return gameplayRandom_; }   // gameplay stream
    const Random& random() const { return gameplayRandom_; }
    Random& visualRandom() { return visualRandom_; }
    Input& input() { return input_; }
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    enum class Platform { Desktop, Android };
    Platform platform() const { return platform_; }
    bool isAndroid() const { return platform_ == Platform::Android; }
    void setPlatform(Platform p) { platform_ = p; }

    std::size_t routineCount() const { return routines_.size() + newRoutines_.size(); }

    // Bumped whenever an object is renamed or moved to another parent: what was found by
    // a path of names stays found while it has not changed.
    std::uint64_t renameOrMoveCount() const { return renameOrMoveCount_; }

private:
    // What objects, behaviours and the physics layer call on the engine, through
    // detail::EngineAccess only.
    friend struct detail::EngineAccess;
    void dispatchTriggerEnter(SceneObject& self, Collider& other);
    void dispatchTriggerStay(SceneObject& self, Collider& other);
    void dispatchCollisionEnter(SceneObject& self, Collider& other);
    void startRoutine(Behaviour& owner, Routine routine);
    void stopRoutines(Behaviour& owner);
    void addInvocation(Behaviour& owner, std::string name, float delay, float interval,
                       std::function<void()> fn);
    void cancelInvocations(Behaviour& owner, const std::string& name);
    bool hasInvocation(const Behaviour& owner, const std::string& name) const;
    void attachBehaviour(Behaviour& b, unsigned callbacks);
    void hierarchyChanged(SceneObject& root, bool nowActive);
    void behaviourEnabledChanged(Behaviour& b);
    void noteRenameOrMove() { ++renameOrMoveCount_; }

    using RoutineEntry = detail::RoutineEntry;
    using Invocation = detail::Invocation;
    using SceneInfo = detail::SceneInfo;
    using PendingLoad = detail::PendingLoad;

    static bool runnable(const Behaviour* b);
    void setEnabledNow(Behaviour& b, bool on);
    void relist(Behaviour& b);
    void tellDestroyed(Component& c);
    void runStartPass();
    void runFixedStep();
    void runRoutines();
    void runInvocations();
    void applySceneChange();
    void performLoad(const std::string& name);
    void removeDestroyed();
    void collectRemoved(std::vector<SceneObject*>& out);
    void dropObjects(const std::vector<SceneObject*>& dead);
    void closeObjectHoles() const;
    void flushCreated();
    void cancelRoutinesUnder(SceneObject& root);
    void dispatchContact(SceneObject& self, Collider& other, unsigned kind);
    const SceneInfo* sceneByName(std::string_view name) const;
    const SceneInfo* sceneByIndex(int index) const;
    bool requestLoad(const SceneInfo* info, std::shared_ptr<AsyncOperation> op);

    // Removal leaves holes (null) that are closed once they are many, or before the list
    // is shown: closing moves every object made after the first hole, and the oldest
    // objects tend to go first. Each entry's creation number stays beside it, hole or not,
    // so that removal finds its objects without reading the ones it keeps.
    mutable std::vector<std::unique_ptr<SceneObject>> objects_;
    mutable std::vector<std::uint64_t> objectSerials_;
    mutable std::size_t objectHoles_ = 0;
    // Runnable behaviours not yet started, and the started ones by callback.
    DispatchList starts_, fixedUpdates_, updates_, lateUpdates_;
    std::uint64_t behavioursMade_ = 0;
    std::vector<RoutineEntry> routines_, newRoutines_;
    std::vector<Invocation> invocations_, newInvocations_;
    std::vector<SceneObject*> createdDuringBuild_, batchScratch_;
    std::vector<Behaviour*> wokenScratch_;
    std::vector<SceneObject*> activatedScratch_;  // for hierarchyChanged
    std::vector<Behaviour*> disabledScratch_;
    std::vector<Behaviour*> endingScratch_;
    // Removal looks only at these: roots destroyed this frame and the owners of destroyed
    // components, then the objects under them (in creation order).
    std::vector<SceneObject*> removalQueue_, removalScratch_;
    std::vector<Subsystem*> subsystems_;
    std::vector<std::function<void()>> sceneChangeListeners_;
    std::vector<std::function<void(const std::string&)>> sceneBuildListeners_;
    std::vector<SceneInfo> scenes_;
    std::optional<PendingLoad> pendingLoad_;
    std::string activeScene_;
    std::string loadingScene_;
    Time time_;
    Random gameplayRandom_, visualRandom_;
    Input input_;
    Platform platform_ = Platform::Desktop;
    int buildDepth_ = 0;
    bool inFrame_ = false;
    bool inRoutinePass_ = false;
    bool quitRequested_ = false;
    bool profiling_ = false;
    Stats stats_;
    std::uint64_t objectsCreated_ = 0;
    std::uint64_t renameOrMoveCount_ = 0;
    bool anyDestroyed_ = false;
    Engine* previous_ = nullptr;
};

template <class T>
T* Engine::findOfType(bool includeInactive) const {
    for (const auto& o : objects_) {
        if (!o || o->destroyed()) continue;
        if (includeInactive ? o->hidden() : !o->activeInHierarchy()) continue;
        if (auto* t = o->get<T>()) return t;
    }
    return nullptr;
}

template <class T>
void Engine::findAllOfType(std::vector<T*>& out, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (!o || o->destroyed()) continue;
        if (includeInactive ? o->hidden() : !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (!c->destroyed())
                if (auto* t = componentAs<T>(c.get())) out.push_back(t);
    }
}

template <class T, class... Args>
T& SceneObject::add(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    owned->kind_ = detail::kindId<T>();
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        attach(std::move(owned), &ref, detail::overriddenCallbacks<T>());
    } else {
        attach(std::move(owned), nullptr, 0);
    }
    return ref;
}

}  // namespace af
