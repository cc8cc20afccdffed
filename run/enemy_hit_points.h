#pragma once
#include "platform/core/behaviour.h"

namespace af {

// Publishes the arc's common enemy hit points.
class SetHP final : public Behaviour {
public:
    float HP = 0;

    void start() override;
};

}  // namespace af
