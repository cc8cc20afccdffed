#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"

namespace af {

class SceneObject;

// An extra gun that trails a point near the avatar and fires by itself once started.
class Gun final : public Behaviour {
public:
    float shootRate = 1;     // repeat interval when started by GetShootSet
    Template Shot;
    bool send = false;       // firing has been started
    bool posedMode = true;   // trail Pos and fire unrotated; else fire along the own rotation
    Ref<SceneObject> Pos;

    void fixedUpdate() override;

    void GetShoot();
    void GetShootSet();
    void Shoot();

private:
    void startFiring(float interval);
};

}  // namespace af
