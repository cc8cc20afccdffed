#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"

namespace af {

// The shared information panel of the map: the arc last tapped, with a buy and a play
// control.
class ArcInfo_Script final : public Behaviour {
public:
    Ref<Animator> PlayButtonAnim;  // "PLAYBUTTON" or "OPENBUTTON"
    Ref<Animator> ArcInfoAnim;     // "Open_ArcInfo"
    float Cost = 0;
    std::string ID;
    float LocalScore = 0;
    std::string Status;
    bool Play = false;
    Ref<Text> ID_TextComp, LocalScore_TextComp, Status_TextComp;

    void ViewInfo();
    void BuyArc();
    void PlayAnim();
};

// One button of the map, for one arc.
class InfoSet final : public Behaviour {
public:
    Ref<Image> LvlColor;
    std::string ID;
    std::string Status;
    Ref<ArcInfo_Script> arcInfo;
    bool IsOpened = true;
    float Cost = 20;

    void awake() override;
    void lateUpdate() override;
    void SetInfo();

private:
    const std::string& priceText();
    std::string availableKey_;
    std::string priceText_;
    float pricedAt_ = 0;
};

// The panel's play control: the arc's scene behind a white screen.
class PlayButton final : public Behaviour {
public:
    Ref<ArcInfo_Script> arcInfo;
    Ref<SceneObject> Loading;  // carries the animator of the white screen

    void Play();

private:
    Routine loadArc(std::string id);
};

// The status of an open arc; a closed one shows its price.
inline constexpr const char* kArcAvailable = "available";
std::string priceStatus(float cost);

}  // namespace af

namespace af {

// Unlocks an ability for the runs once, for units: "Ability" rises to `Level`, never falls.
class AbilityUnlock final : public Behaviour {
public:
    int Level = 1;  // 1 the laser, 2 the shield as well
    float Price = 0;
    Ref<Text> PriceText;  // the price, or "✓" once owned

    void awake() override;
    void OnTap();

private:
    void show();
};

}  // namespace af
