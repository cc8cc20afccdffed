#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace af {

class SceneObject;

// A hazard zone: when the avatar enters, marks its place and 0.4 seconds later sends a
// bomb at its height from x = -17. (`dinamic`, `waring`: the game's own spellings.)
class dinamic final : public Behaviour {
public:
    Template waring;
    Template dinamicbomb;
    Ref<SceneObject> Player;  // the object tagged "Player", found before the first frame

    void start() override;
    void onTriggerEnter(Collider& other) override;
    Routine Dynamic();
};

}  // namespace af
