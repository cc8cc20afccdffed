/*
 * A routine begun at creation waits out the lifetime, then destroys its own object.
 */
#include "run/explosion.h"

#include "platform/core/engine.h"

namespace af {

namespace {
constexpr float kLifetime = 1.4f;
}

void effect::awake() { startRoutine(Delete()); }

Routine effect::Delete() {
    co_await waitSeconds{kLifetime};
    engine().destroy(object());
}

}  // namespace af
