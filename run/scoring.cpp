/*
 * Turns hostile contacts into points and shows the result. The classes never call each other:
 * score, points and the current arc pass through the store, so SetLocal must have written the arc
 * before a hit looks up its best score.
 */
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
    prefs().set(keys::kScore, 0.0f);
    prefs().set(keys::kPoints, 0);
}

void scoreCheck::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(tags::kHostile) || runLost(engine())) return;
    Store& store = prefs();
    store.set(keys::kScore, store.get(keys::kScore) + multiplier);
    store.set(keys::kPoints, incrementSaturated(store.get(keys::kPoints)));
    const std::string& best = bestKey(store.get(keys::kCurrentArc));
    const float score = store.get(keys::kScore);
    if (score > store.getFloat(best)) store.setFloat(best, roundScore(score));
}

const std::string& scoreCheck::bestKey(const std::string& arc) {
    // The empty test makes the first call compose a key even if the arc's name equals the initial
    // arc_.
    if (bestKey_.empty() || arc != arc_) {
        arc_ = arc;
        bestKey_ = keys::bestScoreKey(arc);
    }
    return bestKey_;
}

void scoreCount::update() {
    af::Text* view = textComponent.get();
    if (!view) return;
    const float rounded = roundScore(prefs().get(keys::kScore));
    // shown_ forces the first write, as a score of 0 already equals shownScore_. Comparing
    // view->text also restores the text after other code changes it.
    if (shown_ && rounded == shownScore_ && Text == shownPrefix_ && view->text == shownText_) return;
    view->text = Text + formatFloat(rounded);
    shownScore_ = rounded;
    shownPrefix_ = Text;
    shownText_ = view->text;
    shown_ = true;
}

void SetLocal::awake() { prefs().set(keys::kCurrentArc, LocalName); }

}  // namespace af
