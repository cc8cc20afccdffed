#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace af {

// Sets the global time scale when created. Objects created later overwrite it.
class timestep final : public Behaviour {
public:
    float TimeStep = 1;

    void awake() override;
};

// Restores normal speed and hides `self` when created, and again before its first frame
// in case something showed it in between.
class timer final : public Behaviour {
public:
    Ref<SceneObject> self;

    void awake() override;
    void start() override;
};

// A modal error box: the game clock stops while it is shown.
class errorBox_scr final : public Behaviour {
public:
    void awake() override;
    // Button: restart the clock and close this box (other boxes stay open).
    void IgnoreButton();
    // Button: close the application.
    void DeleteButton();
};

// Sets the global time scale, refusing negatives (they would run the clock backwards).
void setTimeScale(Engine& engine, float scale);

}  // namespace af
