#include "shell/rotator.h"

#include "platform/core/object.h"
#include "platform/core/random.h"

namespace af {

// Called every physics step for every copy: one cache line each.
static_assert(sizeof(rotator) <= 64);

void rotator::awake() {
    if (!Manual) rotater = static_cast<float>(random().range(-100, 100));
}

void rotator::fixedUpdate() {
    if (TransformMethod) {
        object().rotate(rotater / 10);
        return;
    }
    if (!body_) body_ = object().get<Body>();
    if (Body* b = body_.get()) b->setAngularVelocity(rotater);
}

}  // namespace af
