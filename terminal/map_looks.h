#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"
#include "state/bilingual.h"

namespace af {

class ArcInfo_Script;

// How an arc's button reads on the map, from the store after every frame's updates:
// for sale when the units cover its price, locked (price dimmed) when they do not, owned
// once open, completed once its track has been survived.
class ArcButtonLook final : public Behaviour {
public:
    enum class Look { None, Locked, ForSale, Owned, Completed };

    std::string ID;
    float Cost = 0;
    Ref<Image> Face;
    Ref<Text> Note;  // the line under the arc's name
    Color LockedColor, ForSaleColor, OwnedColor, CompletedColor;
    Color LockedNote, ForSaleNote, OwnedNote, CompletedNote;

    void awake() override;
    void lateUpdate() override;
    Look look() const { return shown_; }

private:
    Look current() const;
    std::string availableKey_, completedKey_;
    Look shown_ = Look::None;
};

// The refusal of a purchase the units do not cover: the price turns red and the buy
// control shakes. Nothing is written; the panel says no more than that.
class BuyRefusal final : public Behaviour {
public:
    Ref<ArcInfo_Script> arcInfo;
    Ref<Animator> Shake;      // "Refused" on the buy control
    Ref<Animator> PriceFlash;  // "Refused" on the panel's price

    // Before the panel's buy: true when it will refuse.
    bool Check();
};

// The quick-settings label of the graphics preset in force.
class GraphicsLevelLabel final : public Behaviour {
public:
    Ref<Text> Label;
    TextPair Low = tr("LOW", "НИЗКАЯ"), Medium = tr("MEDIUM", "СРЕДНЯЯ"), High = tr("HIGH", "ВЫСОКАЯ");

    void lateUpdate() override;
};

}  // namespace af
