#pragma once
#include <cstddef>

#include "platform/core/handle.h"
#include "platform/core/pool.h"

namespace af {

class SceneObject;
class Engine;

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

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    bool destroyed_ = false;
    bool behaviour_ = false;  // saves a dynamic_cast on every dispatch
};

}  // namespace af
