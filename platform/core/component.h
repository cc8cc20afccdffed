#pragma once
#include "platform/core/handle.h"

namespace af {

class SceneObject;
class Engine;

// A part of a scene object: a behaviour or one of the built-in kinds (body, collider,
// shape, text, ...). Owned by its object; removed at the end of the frame it is
// destroyed in.
class Component : public Handled {
public:
    ~Component() override = default;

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
