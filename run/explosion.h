#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/routine.h"

namespace af {

// A short-lived object (an explosion) that removes itself 1.4 seconds after creation.
class effect final : public Behaviour {
public:
    void awake() override;
    Routine Delete();
};

}  // namespace af
