#pragma once
#include <string_view>

#include "platform/core/input.h"
#include "state/keys.h"

namespace af {

class Store;

// Where the save keeps each control's key and pad button.
const keys::String& keyBindingKey(Control c);
const keys::String& padBindingKey(Control c);

// Puts the controls' keys and pad buttons from the save into the input.
void loadControls(Input& input, const Store& store);

// Moves a control to a key (or pad button) and keeps it in the save. A control that had
// that key takes the moved one's old key, so that no key does two things and none is lost.
void bindControl(Input& input, Store& store, Control c, std::string_view name, bool pad);

}  // namespace af
