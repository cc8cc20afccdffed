/*
 * Plays the opening and closing animations of level-name labels and writes a random bracketed
 * number into two texts. CloseAll searches the scene anew at each call and leaves it to Closing to
 * skip labels that are not open.
 */
#include "terminal/level_labels.h"

#include <fmt/format.h>

#include "platform/core/engine.h"

namespace af {

void anim_lvl::start() { anim = object().get<Animator>(); }

void anim_lvl::Opening() {
    if (Animator* a = anim.get()) a->play("Show_lvlname");
    Open = true;
}

void anim_lvl::Closing() {
    if (!Open) return;
    if (Animator* a = anim.get()) a->play("Close_lvlname");
    Open = false;
}

void anim_back::CloseAll() {
    std::vector<anim_lvl*> found;
    engine().findAllOfType<anim_lvl>(found);
    lvls.assign(found.begin(), found.end());
    for (const Ref<anim_lvl>& l : lvls)
        if (anim_lvl* a = l.get()) a->Closing();
}

// With the prefix "S", 7 gives [S007], 42 gives [S042] and 123 gives [S123].
std::string LVLID_::label(const std::string& prefix, int n) {
    if (n <= 9) return fmt::format("[{0}00{1}]", prefix, n);
    if (n <= 99) return fmt::format("[{0}0{1}]", prefix, n);
    return fmt::format("[{0}{1}]", prefix, n);
}

void LVLID_::awake() {
    const int n = engine().visualRandom().range(0, 999);  // 0 to 998
    id = static_cast<float>(n);
    LVLID = label(PRFX, n);
    if (Text* t = LVLID1.get()) t->text = LVLID;
    if (Text* t = LVLID2.get()) t->text = LVLID;
}

}  // namespace af

