/*
 * Counts tries, shows the count and the best score, and reloads scenes, with the store carrying
 * the numbers from one scene to the next. TryTally raises the saved count at creation; crashes
 * copies it in start and works from that copy, so a later change shows after the next start.
 */
#include "loadout/stats.h"

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/store/store.h"
#include "state/counter.h"
#include "state/keys.h"

namespace af {

namespace {
constexpr const char* kButton1 = "Button1";
}  // namespace

void TryTally::awake() { prefs().set(keys::kTryCountPrivate, incrementSaturated(prefs().get(keys::kTryCountPrivate))); }

void crashes::start() {
    button1 = engine().find(kButton1);
    if (!button1.get()) {
        // Found among inactive objects too: it is hidden until the counter is full.
        for (const auto& o : engine().objects())
            if (!o->destroyed() && o->name() == kButton1) {
                button1 = o.get();
                break;
            }
    }
    tryCountPrivate = prefs().get(keys::kTryCountPrivate);
    textComponent = object().get<Text>();
}

void crashes::update() {
    Text* t = textComponent.get();
    SceneObject* b = button1.get();
    // At 99 the text reads "99/100" and the button stays hidden; from 100 on, text and label go
    // and the button appears. Each write first checks the present state, so a settled panel is
    // left alone.
    if (tryCountPrivate < kTries) {
        if (t && shown_ != tryCountPrivate) {
            t->text = std::to_string(tryCountPrivate) + "/100";
            shown_ = tryCountPrivate;
        }
        if (b && b->activeSelf()) b->setActive(false);
        if (SceneObject* l = label.get(); l && !l->activeSelf()) l->setActive(true);
        return;
    }
    if (t && !t->text.empty()) t->text.clear();
    if (SceneObject* l = label.get(); l && l->activeSelf()) l->setActive(false);
    if (b && !b->activeSelf()) b->setActive(true);
}

void Stats::start() {
    crashesInt = prefs().get(keys::bestScoreKey(prefs().get(keys::kCurrentArc)));
}

void Stats::update() {
    if (crashesInt <= 0) return;
    Text* t = Crashes.get();
    if (!t) return;
    // Both choices are members, so the reference has a lasting address that can mark the language
    // last shown.
    const std::string& label = prefs().get(keys::kLang) == keys::kEnglish ? ENG : RUS;
    // The number is read once; only a change of language rebuilds the text.
    if (shownLabel_ == &label) return;
    shownLabel_ = &label;
    t->text = label + formatFloat(crashesInt);
}

void restart_game::RestartArc() { engine().loadScene(engine().activeScene()); }

void fastRestard::Reload() {
    // Zero or less means the current scene, with the tries kept, so build index 0 cannot be chosen
    // through room.
    if (room <= 0) {
        engine().loadScene(engine().activeScene());
        return;
    }
    engine().loadScene(room);
    prefs().set(keys::kTryCountPrivate, 0);
}

}  // namespace af
