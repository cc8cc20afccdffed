#include "run/scoring.h"

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/physics/body.h"
#include "platform/store/store.h"
#include "run/run_controller.h"
#include "state/counter.h"
#include "state/keys.h"
#include "state/score.h"
#include "state/tags.h"

namespace af {

void scoreCheck::awake() {
    prefs().setFloat(keys::kScore, 0);
    prefs().setInt(keys::kPoints, 0);
}

void scoreCheck::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(tags::kHostile) || runLost(engine())) return;
    Store& store = prefs();
    store.setFloat(keys::kScore, store.getFloat(keys::kScore) + multiplier);
    store.setInt(keys::kPoints, incrementSaturated(store.getInt(keys::kPoints)));
    const std::string& best = bestKey(store.getString(keys::kCurrentArc));
    const float score = store.getFloat(keys::kScore);
    if (score > store.getFloat(best)) store.setFloat(best, roundScore(score));
}

const std::string& scoreCheck::bestKey(const std::string& arc) {
    if (bestKey_.empty() || arc != arc_) {
        arc_ = arc;
        bestKey_ = keys::bestScoreKey(arc);
    }
    return bestKey_;
}

void scoreCount::update() {
    af::Text* view = textComponent.get();
    if (!view) return;
    const float rounded = roundScore(prefs().getFloat(keys::kScore));
    if (shown_ && rounded == shownScore_ && Text == shownPrefix_ && view->text == shownText_) return;
    view->text = Text + formatFloat(rounded);
    shownScore_ = rounded;
    shownPrefix_ = Text;
    shownText_ = view->text;
    shown_ = true;
}

void SetLocal::awake() { prefs().setString(keys::kCurrentArc, LocalName); }

}  // namespace af
