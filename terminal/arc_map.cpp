/*
 * Runs the arc map: InfoSet tracks whether its arc is open and copies its data to the shared
 * ArcInfo_Script panel, which sells the arc, and PlayButton loads it. The panel does not tell the
 * button of a sale; it sets the arc's available key in the store, which InfoSet polls in
 * lateUpdate. AbilityUnlock sells ability levels for the same units.
 */
#include "terminal/arc_map.h"

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

std::string priceStatus(float cost) { return formatFloat(cost) + " units"; }

// ---------------------------------------------------------------- panel

void ArcInfo_Script::ViewInfo() {
    if (Text* t = ID_TextComp.get()) t->text = ID;
    if (Text* t = LocalScore_TextComp.get()) t->text = formatFloat(LocalScore);
    if (Text* t = Status_TextComp.get()) t->text = Status;
}

void ArcInfo_Script::PlayAnim() {
    if (Animator* a = PlayButtonAnim.get()) a->play(Status == kArcAvailable ? "PLAYBUTTON" : "OPENBUTTON");
    if (Animator* a = ArcInfoAnim.get()) a->play("Open_ArcInfo");
}

void ArcInfo_Script::BuyArc() {
    // An open arc returns before any units are taken, so a second press after a purchase costs
    // nothing.
    if (Status == kArcAvailable) return;
    Store& s = prefs();
    const float units = s.get(keys::kUnitCount);
    if (units < Cost) return;  // equal is enough
    s.set(keys::kUnitCount, units - Cost);
    s.set(keys::availableKey(ID), 1);
    ViewInfo();
    Status = kArcAvailable;
    PlayAnim();
}

// ---------------------------------------------------------------- arc button

void InfoSet::awake() {
    availableKey_ = keys::availableKey(ID);
    if (prefs().get(keys::completedKey(ID)) == 1)
        if (Image* i = LvlColor.get()) i->color = {1, 1, 1, 1};
}

const std::string& InfoSet::priceText() {
    // Rebuilds the text only when Cost changes, because lateUpdate asks for it on every pass. The
    // empty test forces the first build: `pricedAt_` starts at 0, which a Cost of 0 would match.
    if (priceText_.empty() || pricedAt_ != Cost) {
        priceText_ = priceStatus(Cost);
        pricedAt_ = Cost;
    }
    return priceText_;
}

void InfoSet::lateUpdate() {
    Store& s = prefs();
    if (IsOpened) {
        if (Status != kArcAvailable) Status = kArcAvailable;
        // An arc that is open from the start gets its key here, which PlayButton requires before
        // it loads anything.
        s.setInt(availableKey_, 1);
        return;
    }
    const std::string& price = priceText();
    if (Status != price) Status = price;
    if (s.getInt(availableKey_) == 1) IsOpened = true;
}

void InfoSet::SetInfo() {
    ArcInfo_Script* panel = arcInfo.get();
    if (!panel) return;
    panel->ID = ID;
    panel->Status = Status;
    panel->Cost = Cost;
    panel->LocalScore = prefs().get(keys::bestScoreKey(ID));
    panel->PlayAnim();
}

// ---------------------------------------------------------------- play control

void PlayButton::Play() {
    ArcInfo_Script* panel = arcInfo.get();
    if (!panel || !panel->Play || prefs().get(keys::availableKey(panel->ID)) != 1) return;
    prefs().set(keys::kSavedLevel, "MainMenu");
    if (SceneObject* l = Loading.get())
        if (Animator* a = l->get<Animator>()) a->play("turn_on_whitescreeen");
    startRoutine(loadArc(panel->ID));
}

// Takes `id` by value so that the routine owns its copy, whatever the panel's ID becomes while the
// scene loads.
Routine PlayButton::loadArc(std::string id) {
    const auto op = engine().loadSceneAsync(id);
    while (op && !op->done) co_await nextFrame();
}

}  // namespace af

namespace af {

void AbilityUnlock::awake() { show(); }

void AbilityUnlock::show() {
    Text* t = PriceText.get();
    if (!t) return;
    t->text = prefs().get(keys::kAbility) >= Level ? "✓" : formatFloat(Price);
}

void AbilityUnlock::OnTap() {
    Store& s = prefs();
    if (s.get(keys::kAbility) >= Level) return;
    const float units = s.get(keys::kUnitCount);
    if (units < Price) return;
    s.set(keys::kUnitCount, units - Price);
    // Buying Level 2 from 0 costs this Price alone and covers Level 1 too, whose own tap then
    // returns early.
    s.set(keys::kAbility, Level);
    show();
}

}  // namespace af
