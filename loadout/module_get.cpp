/*
 * Awards at most one unowned module on waking, writing ownership to the store and the name to the
 * bound text. A score outside the window or a failed roll ends the attempt; an owned module leads
 * to another draw.
 */
#include "loadout/module_get.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

void ModuleGet::awake() {
    Store& store = prefs();
    Random& rnd = engine().random();
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        const int n = rnd.range(moduleMax, moduleMin);
        if (!(store.get(keys::kScore) >= Min)) return;
        if (!(store.get(keys::kScore) < Max)) return;
        const int roll = rnd.range(0, 100);
        // The roll is made anew on each draw, so after hitting an owned module the chance must be
        // passed again.
        if (!(chance >= static_cast<float>(roll))) return;
        if (store.get(keys::moduleKey(n)) == 1) continue;
        if (n < 1 || static_cast<std::size_t>(n) > ModulesNames.size()) {
            // Bounds that reach past the named modules are a scene fault: award nothing.
            Log::write("ModuleGet: module " + std::to_string(n) + " has no name; nothing awarded");
            return;
        }
        store.set(keys::kModulesOpened, 1);
        store.set(keys::moduleKey(n), 1);
        if (af::Text* t = text.get()) {
            // Module numbers start at 1, so module 1 is entry 0, DARKNESS.
            t->text = "Obtained: " + ModulesNames[static_cast<std::size_t>(n) - 1];
            t->color = TextColor;
        }
        return;
    }
}

}  // namespace af
