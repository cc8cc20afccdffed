#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace af {

class SceneObject;

// The avatar's shield: trails its point, keeps the avatar invulnerable for 3 seconds and bursts.
class Shield final : public Behaviour {
public:
    Template boomEffect;
    Ref<SceneObject> Pos;

    void fixedUpdate() override;

    void Def();
    Routine Timer();
};

}  // namespace af
