/*
 * Fills the explorer's list from the store: an entry shows its file name and reacts only once its
 * arc's mark is 1. Labels are set at awake, while Open tests the mark again.
 */
#include "terminal/explorer.h"

#include "platform/core/object.h"
#include "platform/store/store.h"
#include "shell/language.h"
#include "state/keys.h"

namespace af {

bool ExplorerFile::downloaded() const { return prefs().get(keys::grayKey(Arc)) == 1; }

void ExplorerFile::awake() {
    const bool have = downloaded();
    if (Text* t = Label.get()) t->text = have ? Arc + ".txt" : "······";
    if (Button* b = Control.get()) b->interactable = have;
}

void ExplorerFile::Open() {
    if (!downloaded()) return;
    // The language is asked at each opening, so the text follows a change made since awake.
    if (Text* t = Viewer.get()) t->text = Content.in(!englishInForce());
    if (Text* t = ViewerTitle.get()) t->text = Arc + ".txt";
}

void ExplorerSummary::awake() {
    const int files = prefs().get(keys::kFiles);
    if (Text* t = Count.get()) t->text = std::to_string(files) + " / " + std::to_string(AllFiles);
    if (SceneObject* o = EmptyNote.get()) o->setActive(files <= 0);
}

}  // namespace af
