#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/physics/body.h"

namespace af {

// Drives a scrolling object horizontally at its own speed or at the published scroll speed.
class move final : public Behaviour {
public:
    // The flags together: the fields and the behaviour fit one cache line.
    bool special = false;      // translate along the own up axis instead of setting a velocity
    bool moving = true;
    bool GlobalSpeed = false;  // follow "speeed"
    float speed = 0;
    Ref<Body> rb2d;            // found before the first frame: own body, else a child's

    void start() override;
    void fixedUpdate() override;
    void OnClick();
};

}  // namespace af
