#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace af {

// Sets an object's active flag once, a delay after this object is created. Leaving the
// hierarchy before then ends the routine, so the change never happens.
class DelayedActivation : public Behaviour {
public:
    Ref<SceneObject> obj;
    bool active = false;
    float wait = 0;

    void awake() override;

private:
    Routine apply();
};

class waitdor final : public DelayedActivation {};
class waiter final : public DelayedActivation {};

// Holds `Target` in `State` every frame, whatever else flips it.
class SetActive final : public Behaviour {
public:
    Ref<SceneObject> Target;
    bool State = true;

    void update() override;
};

// Hides an object before the first frame.
class activent final : public Behaviour {
public:
    Ref<SceneObject> a;

    void start() override;
};

}  // namespace af
