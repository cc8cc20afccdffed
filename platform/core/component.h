#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/core/handle.h"
#include "platform/core/pool.h"

namespace af {

class SceneObject;
class Engine;

namespace detail {
// Dense numbers for the classes of components, handed out as each class is first added;
// 0 once they run out (such components are then cast the slow way).
constexpr std::size_t kMaxKinds = 512;
std::uint16_t newKindId();
template <class T>
std::uint16_t kindId() {
    static const std::uint16_t id = newKindId();
    return id;
}
// Per target class, what a cast from each kind gives: 0 not asked yet, 1 yes, 2 no. A
// class's answer never changes, so it is asked of the language's cast once.
template <class T>
inline std::uint8_t castMemo[kMaxKinds];
}  // namespace detail

// A part of a scene object: a behaviour or one of the built-in kinds (body, collider,
// shape, text, ...). Owned by its object; removed at the end of the frame it is
// destroyed in.
class Component : public Handled {
public:
    ~Component() override = default;

    // Components of every kind come from the engine's pool.
    static void* operator new(std::size_t size) { return detail::poolTake(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::poolGive(p, size); }

    SceneObject& object() const { return *owner_; }
    Engine& engine() const;
    bool destroyed() const { return destroyed_; }
    bool isBehaviour() const { return behaviour_; }
    // The class it was made as (see detail::kindId); 0 when unknown.
    std::uint16_t kind() const { return kind_; }
    // Asked by a subsystem that keeps the component's address and must not read it to
    // learn whether it is still there: it hears of the destruction when it happens
    // (Subsystem::componentDestroyed), not only at the frame's end.
    void watchDestruction() { watched_ = true; }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    // One byte, so that a behaviour's own fields still start in the component's padding.
    bool destroyed_ : 1 = false;
    bool behaviour_ : 1 = false;  // saves a dynamic_cast on every dispatch
    bool watched_ : 1 = false;
    std::uint16_t kind_ = 0;
};

// The component as a T, or null: what dynamic_cast gives, without comparing type names
// on every miss (which this toolchain's dynamic_cast does).
template <class T>
T* componentAs(Component* c) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, Component>) {
        return c;
    } else if constexpr (!std::is_base_of_v<Component, U>) {
        return dynamic_cast<T*>(c);
    } else {
        const std::uint16_t k = c->kind();
        if (k == 0) return dynamic_cast<T*>(c);
        std::uint8_t& known = detail::castMemo<U>[k];
        if (known == 0) known = dynamic_cast<T*>(c) ? 1 : 2;
        return known == 1 ? static_cast<T*>(c) : nullptr;
    }
}
template <class T>
T* componentAs(Component& c) {
    return componentAs<T>(&c);
}

}  // namespace af
