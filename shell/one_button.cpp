/*
 * Points a button group at the stored language's button, and skips a timeline to its next stop.
 */
#include "shell/one_button.h"

#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

void MainByLanguage::update() {
    UiGroup* g = group.get();
    if (!g) return;
    Button* want = prefs().get(keys::kLang) == keys::kEnglish ? english.get() : russian.get();
    if (g->main.get() != want) g->main = Ref<Button>(want);
}

void StoryStep::Next() {
    Animator* a = timeline.get();
    if (!a) return;
    const float t = a->stateTime();
    // Stops must ascend, since the first later one wins: at 2 s, stops 2, 5, 9 advance by 3.
    for (float stop : stops)
        if (stop > t + 1e-3f) {
            a->advance(stop - t, stop - t);
            return;
        }
}

}  // namespace af
