#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace af {

class Collider;
class Random;
struct Time;

enum Callback : unsigned {
    kAwake = 1u << 0,
    kOnEnable = 1u << 1,
    kOnDisable = 1u << 2,
    kStart = 1u << 3,
    kFixedUpdate = 1u << 4,
    kUpdate = 1u << 5,
    kLateUpdate = 1u << 6,
    kTriggerEnter = 1u << 7,
    kTriggerStay = 1u << 8,
    kCollisionEnter = 1u << 9,
    kOnDestroy = 1u << 10,
};
static_assert(kOnDestroy <= 0xffffu, "a behaviour keeps its callbacks in 16 bits");

// Game logic attached to a scene object. Override only what is needed: the engine
// calls a behaviour only for the callbacks its class overrides.
class Behaviour : public Component {
public:

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onCollisionEnter(Collider&) {}
    virtual void onDestroy() {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool started() const { return started_; }
    // Active in the hierarchy and enabled.
    bool isActiveAndEnabled() const;

    // Runs the routine at once up to its first wait.
    void startRoutine(Routine routine);
    void stopAllRoutines();
    // Calls fn after `delay` seconds of game time, then every `interval` seconds (none: once).
    void invokeRepeating(std::string name, float delay, float interval, std::function<void()> fn);
    void invoke(std::string name, float delay, std::function<void()> fn);
    void cancelInvoke(const std::string& name);
    bool isInvoking(const std::string& name) const;

    // Shorthands for the engine's services.
    Time& time() const;
    Random& random() const;

    unsigned callbacks() const { return callbacks_; }

private:
    friend class Engine;
    friend class SceneObject;
    // Packed into what the component leaves, so that a small behaviour's own fields and
    // the pointer dispatch reads share one cache line.
    std::uint16_t callbacks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledNow_ = false;  // onEnable has run and onDisable has not
    std::uint8_t listed_ = 0;  // on the engine's lists: 0 none, 1 the start pass's, 2 the callbacks'
    std::uint32_t routines_ = 0;  // entries on the engine's routine lists
    std::uint64_t order_ = 0;  // creation order among behaviours
};

namespace detail {
template <class T>
constexpr unsigned overriddenCallbacks() {
    unsigned m = 0;
    using V = void (Behaviour::*)();
    using C = void (Behaviour::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::awake), V>) m |= kAwake;
    if constexpr (!std::is_same_v<decltype(&T::onEnable), V>) m |= kOnEnable;
    if constexpr (!std::is_same_v<decltype(&T::onDisable), V>) m |= kOnDisable;
    if constexpr (!std::is_same_v<decltype(&T::start), V>) m |= kStart;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), V>) m |= kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::update), V>) m |= kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), V>) m |= kLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), C>) m |= kTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerStay), C>) m |= kTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), C>) m |= kCollisionEnter;
    if constexpr (!std::is_same_v<decltype(&T::onDestroy), V>) m |= kOnDestroy;
    return m;
}
}  // namespace detail

}  // namespace af
