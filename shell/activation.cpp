/*
 * Switches other objects' active flags: once after a delay, on every update, or once at start; an
 * empty handle is skipped.
 */
#include "shell/activation.h"

namespace af {

void DelayedActivation::awake() { startRoutine(apply()); }

Routine DelayedActivation::apply() {
    co_await waitSeconds{wait};
    if (SceneObject* o = obj.get()) o->setActive(active);
}

void SetActive::update() {
    if (SceneObject* o = Target.get()) o->setActive(State);
}

void activent::start() {
    if (SceneObject* o = a.get()) o->setActive(false);
}

}  // namespace af
