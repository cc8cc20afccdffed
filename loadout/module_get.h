#pragma once
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/render/components.h"

namespace af {

// On the end-of-run panel: may award one module not yet owned, by the run's score and a roll.
class ModuleGet final : public Behaviour {
public:
    float chance = 0;     // percent
    float Min = 0;        // score window: at least Min, below Max
    float Max = 0;
    int moduleMin = 0;    // drawn number: above moduleMin, up to moduleMax
    int moduleMax = 0;
    std::vector<std::string> ModulesNames{
        "DARKNESS", "CHAOS", "SUNRISE", "SHORTLIFE", "EXTREMAL DELETING",
        "DANCE OF CHAOS", "HATING YOURSELF", "CHAOS OF DEATH", "CEREMONY OF DESTRUCTION"};
    Ref<af::Text> text;
    Color TextColor;

    // Draws at most this many times when the drawn modules are already owned.
    static constexpr int kMaxDraws = 100;

    void awake() override;
};

}  // namespace af
