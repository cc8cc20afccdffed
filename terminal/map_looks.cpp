/*
 * Derives what the map and the quick settings show from the store, by polling late in each frame
 * instead of being told of a change. ArcButtonLook repaints when its look changes,
 * GraphicsLevelLabel when its text differs. BuyRefusal::Check has to run before the purchase,
 * which would alter the units it compares.
 */
#include "terminal/map_looks.h"

#include "platform/core/text.h"
#include "platform/store/store.h"
#include "shell/language.h"
#include "state/keys.h"
#include "terminal/arc_map.h"

namespace af {

namespace {

TextPair priceNote(float cost) {
    const std::string n = formatFloat(cost);
    return tr(n + " UNITS", n + " ЕДИНИЦ");
}

const TextPair kOwned = tr("OPEN", "ОТКРЫТА");
const TextPair kCompleted = tr("COMPLETED \u2713", "ПРОЙДЕНА \u2713");

}  // namespace

void ArcButtonLook::awake() {
    // Composed once because lateUpdate reads them every frame; ID must be set before awake.
    availableKey_ = keys::availableKey(ID);
    completedKey_ = keys::completedKey(ID);
}

ArcButtonLook::Look ArcButtonLook::current() const {
    const Store& s = prefs();
    // Completed is tested first, so an arc with both marks reads as completed. Units equal to the
    // price are enough: 50 against 50 is for sale.
    if (s.getInt(completedKey_) == 1) return Look::Completed;
    if (s.getInt(availableKey_) == 1) return Look::Owned;
    return s.get(keys::kUnitCount) >= Cost ? Look::ForSale : Look::Locked;
}

void ArcButtonLook::lateUpdate() {
    const Look now = current();
    // shown_ starts as None, which current() never returns, so the first frame paints.
    if (now == shown_) return;
    shown_ = now;
    Color face = LockedColor, note = LockedNote;
    TextPair words = priceNote(Cost);
    switch (now) {
        case Look::ForSale:
            face = ForSaleColor;
            note = ForSaleNote;
            break;
        case Look::Owned:
            face = OwnedColor;
            note = OwnedNote;
            words = kOwned;
            break;
        case Look::Completed:
            face = CompletedColor;
            note = CompletedNote;
            words = kCompleted;
            break;
        default:
            break;
    }
    if (Image* i = Face.get()) i->color = face;
    if (Text* t = Note.get()) {
        t->text = inForce(words);
        t->color = note;
    }
}

bool BuyRefusal::Check() {
    const ArcInfo_Script* panel = arcInfo.get();
    if (!panel || panel->Status == kArcAvailable || prefs().get(keys::kUnitCount) >= panel->Cost) return false;
    if (Animator* a = Shake.get()) a->play("Refused");
    if (Animator* a = PriceFlash.get()) a->play("Refused");
    return true;
}

void GraphicsLevelLabel::lateUpdate() {
    Text* t = Label.get();
    if (!t) return;
    const std::string& level = prefs().get(keys::kGraphicsPreset);
    // Any other stored text, an empty one included, reads as Low.
    const TextPair& words = level == "0" ? Low : level == "1" ? Medium : level == "2" ? High : Low;
    const std::string& want = inForce(words);
    if (t->text != want) t->text = want;
}

}  // namespace af
