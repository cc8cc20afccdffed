/*
 * Keeps the input's key and pad bindings in step with the save: loadControls copies them in at
 * once, and bindControl writes each change to both.
 */
#include "shell/controls.h"

#include <string>

#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

const keys::String& keyBindingKey(Control c) {
    // Indexed by the enumerator's value, so the order must follow Control's.
    static constexpr keys::String kKeys[kControls] = {keys::kKeyButton, keys::kKeyPause, keys::kKeyMap};
    return kKeys[static_cast<std::size_t>(c)];
}

const keys::String& padBindingKey(Control c) {
    static constexpr keys::String kKeys[kControls] = {keys::kPadButton, keys::kPadPause, keys::kPadMap};
    return kKeys[static_cast<std::size_t>(c)];
}

void loadControls(Input& input, const Store& store) {
    for (std::size_t i = 0; i < kControls; ++i) {
        const Control c = static_cast<Control>(i);
        input.bindKey(c, store.get(keyBindingKey(c)));
        input.bindPad(c, store.get(padBindingKey(c)));
    }
}

void bindControl(Input& input, Store& store, Control c, std::string_view name, bool pad) {
    if (name.empty()) return;
    auto binding = [&](Control x) -> const std::string& { return pad ? input.padBinding(x) : input.keyBinding(x); };
    auto bind = [&](Control x, std::string_view n) {
        if (pad)
            input.bindPad(x, n);
        else
            input.bindKey(x, n);
        store.set(pad ? padBindingKey(x) : keyBindingKey(x), n);
    };
    // Copied before anything is rebound, for the swap below. With controls on A, B and C, moving
    // the first to B gives the second A, then the first B; C is untouched.
    const std::string old = binding(c);
    for (std::size_t i = 0; i < kControls; ++i) {
        const Control other = static_cast<Control>(i);
        if (other != c && binding(other) == name) bind(other, old);
    }
    bind(c, name);
}

}  // namespace af
