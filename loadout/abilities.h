#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"

namespace af {

class player2;

// One ability's trigger during a run: an on-screen button with a cooldown, also fired by
// a key (Z for the laser, X for the shield). "Ability" decides whether it exists.
class AbilityScript final : public Behaviour {
public:
    static constexpr float kCooldownSeconds = 10;

    bool DefMode = false;  // false: the laser; true: the shield
    Ref<player2> ziku;
    Ref<Button> button;    // its interactable flag is the cooldown state

    void start() override;
    void update() override;

    void LazerShotting();
    void Defense();
    Routine Cooldown();
};

// An upgrade button outside the run: buys one level of a stored value, up to level 10.
class AbilityButton final : public Behaviour {
public:
    static constexpr int kMaxLevel = 10;

    std::string AbilityName = "shot_delay";
    int AbilityLevel = 1;
    float AbilityCostDefault = 100;
    float AbilityCost = 100;
    Ref<Text> AbilityLevelText;
    Ref<Text> AbilityCostText;

    void awake() override;

    void LvlUp();
    void UpdateInfo();
};

}  // namespace af
