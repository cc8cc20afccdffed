/*
 * Picks the tutorial's message and look from the stored try count; awake also settles `Done`,
 * which restart reads to choose the next scene.
 */
#include "shell/tutorial_screen.h"

#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

void TutorialGameplay::awake() {
    // Any value but "ENG", an empty one included, picks `rus`.
    texts = prefs().get(keys::kLang) == keys::kEnglish ? eng : rus;
    const int tries = prefs().get(keys::kTryCount);
    // The count itself is the index, so a negative one or one past the last message leaves the
    // text as it was.
    if (tries >= 0 && static_cast<std::size_t>(tries) < texts.size())
        if (Text* t = text.get()) t->text = texts[static_cast<std::size_t>(tries)];
    if (tries == 2 || tries == 3) {
        if (SceneObject* b = black.get()) b->setActive(false);
        if (SceneObject* w = white.get()) w->setActive(true);
        if (Image* p = pause.get()) p->color = {0, 0, 0, 1};
    }
    if (tries == 3) {
        Done = true;
        prefs().set(keys::kSavedLevel, "arc_TEMP0");
    }
}

void TutorialGameplay::restart() { engine().loadScene(Done ? kBootIndex : kTutorialIndex); }

void TutorialGameplay_help::awake() {
    if (TutorialGameplay* t = a.get()) t->restart();
}

}  // namespace af
