#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/physics/body.h"

namespace af {

// Spins its object: by turning the transform a tenth of `rotater` degrees per physics
// step, or through its body's angular velocity. Each copy picks its own speed unless
// `Manual`.
class rotator final : public Behaviour {
public:
    bool TransformMethod = false;
    bool Manual = false;
    float rotater = 0;

    void awake() override;
    void fixedUpdate() override;

private:
    Ref<Body> body_;
};

}  // namespace af
