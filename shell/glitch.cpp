#include "shell/glitch.h"

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "shell/language.h"
#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

void GlitchText::awake() {
    SceneObject& self = object();
    if (isCreated) {
        engine().destroy(self);
    } else {
        // Only a root survives a scene change, and keeping this object's root would keep
        // the whole screen it was placed on.
        if (self.parent()) self.setParent(nullptr);
        engine().keepAlive(self);
        isCreated = true;
    }
    toText = englishInForce() ? GlitchText_eng : GlitchText_ru;
    startRoutine(Glitching());
    startRoutine(Glitching2());
}

Routine GlitchText::Glitching() {
    for (const auto& ref : gathered_)
        if (Text* t = ref.get())
            if (!equalsLowered(t->text, toText)) t->text = toText;
    co_return;
}

Routine GlitchText::Glitching2() {
    scratch_.clear();
    engine().findAllOfType<Text>(scratch_);
    gathered_.clear();
    for (Text* t : scratch_) gathered_.emplace_back(t);
    Random& rng = engine().visualRandom();  // drawing never shifts the gameplay stream
    // Letters flickering twenty times a second are what a player who asked for less
    // flashing must be spared; the apology itself stays.
    if (prefs().get(keys::kReduceFlashing) == 0)
        for (Text* t : scratch_)
            if (codepointCount(t->text) == kFlickerLength)
                flipCaseAt(t->text, static_cast<std::size_t>(rng.range(0, static_cast<int>(kFlickerLength))));
    co_await waitSeconds{kInterval};
    startRoutine(Glitching());
    startRoutine(Glitching2());
}

}  // namespace af
