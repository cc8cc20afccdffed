/*
 * Polls the store and keeps one banner in step with it: built on the first failure, hidden while
 * saving works, then reactivated and reworded on a later failure. The language and problem last
 * shown are remembered, so an unchanged failure returns early. If the banner object is gone, the
 * next failing update builds another.
 */
#include "platform/render/save_notice.h"

#include "platform/core/engine.h"
#include "platform/render/components.h"
#include "platform/render/overlay.h"
#include "platform/store/store.h"

namespace af {
namespace {
constexpr Color kFill{0.35f, 0.08f, 0.08f, 0.92f};
constexpr Color kLine{1, 0.9f, 0.85f, 1};
}  // namespace

std::string SaveNotice::message() const {
    const std::string& problem = store_.problem();
    if (shownEnglish_)
        return "Progress is not being saved: " + (problem.empty() ? std::string("the save cannot be written") : problem) +
               ". The game goes on and keeps trying.";
    // Matched by exact text, so rewording either problem in the store drops it to the general last
    // phrase, as an empty problem does.
    const char* why = problem == "the disk is full"        ? "диск заполнен"
                      : problem == "the file is read-only" ? "файл только для чтения"
                                                           : "диск не даёт записать файл";
    return std::string("Прогресс не сохраняется: ") + why + ". Игра продолжается и пробует снова.";
}

bool SaveNotice::shown() const {
    const SceneObject* o = notice_.get();
    return o && o->activeSelf();
}

void SaveNotice::update() {
    SceneObject* o = notice_.get();
    if (!store_.savingFails()) {
        if (o && o->activeSelf()) o->setActive(false);
        return;
    }
    const bool inEnglish = !english || english();
    if (o && o->activeSelf() && inEnglish == shownEnglish_ && store_.problem() == shownProblem_) return;
    // Set before message() runs below, since it picks the language from this field.
    shownEnglish_ = inEnglish;
    shownProblem_ = store_.problem();
    if (!o) {
        Engine& e = engine_;
        e.build([&] {
            UiRect& r = overlay::root(e, kName, {0.5f, 0}, {0.5f, 0}, {0, 40}, {1200, 56}, overlay::kOrder + 20);
            SceneObject& root = r.object();
            Image& fill = root.add<Image>();
            fill.color = kFill;
            // Keeps hitTest from stopping at the banner, so taps reach the buttons beneath it.
            fill.raycastTarget = false;
            text_ = &overlay::text(e, kTextName, root, {0.5f, 0.5f}, {0, 0}, {1180, 50}, message(), 24, kLine);
            notice_ = &root;
        });
        return;
    }
    o->setActive(true);
    if (Text* t = text_.get()) overlay::setText(*t, message());
}

}  // namespace af
