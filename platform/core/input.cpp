/*
 * Collects key, pointer and text events in queues and turns them into the state of one frame:
 * beginFrame clears the last frame's edges, then applyQueued replays the queues in order. Held
 * keys carry over between frames, while presses, releases and text last for one. Device key and
 * button names are translated through the bindings into the fixed Key of a control, so that
 * rebinding changes which name is looked up and not which Key results.
 */
#include "platform/core/input.h"

#include <utility>

#include "platform/core/object.h"

namespace af {

bool keyFromName(std::string_view name, Key& out) {
    static constexpr std::pair<std::string_view, Key> kNames[] = {
        {"space", Key::Space}, {"z", Key::Z}, {"x", Key::X}, {"s", Key::S}, {"l", Key::L},
        {"escape", Key::Escape}, {"home", Key::Home}, {"menu", Key::Menu}, {"up", Key::Up},
        {"down", Key::Down}, {"left", Key::Left}, {"right", Key::Right}, {"enter", Key::Enter},
        {"backspace", Key::Backspace}, {"f11", Key::F11},
    };
    for (auto& [n, k] : kNames)
        if (n == name) {
            out = k;
            return true;
        }
    return false;
}

Key controlKey(Control c) {
    switch (c) {
        case Control::Button: return Key::Space;
        case Control::Pause: return Key::Escape;
        default: return Key::L;
    }
}

// Indexed by the control's value: the order must follow the enum and agree with controlKey. The
// pad names below follow the same order.
std::string_view defaultKeyName(Control c) {
    static constexpr std::string_view kNames[kControls] = {"space", "escape", "l"};
    return kNames[static_cast<std::size_t>(c)];
}

std::string_view defaultPadName(Control c) {
    static constexpr std::string_view kNames[kControls] = {"a", "start", "back"};
    return kNames[static_cast<std::size_t>(c)];
}

// An empty name restores the default.
void Input::bindKey(Control c, std::string_view name) {
    keyBinds_[static_cast<std::size_t>(c)] = name.empty() ? defaultKeyName(c) : name;
}

void Input::bindPad(Control c, std::string_view name) {
    padBinds_[static_cast<std::size_t>(c)] = name.empty() ? defaultPadName(c) : name;
}

// Bindings come before the key's usual meaning. With Button bound to "z", "z" gives Key::Space,
// while "space" with fallback Key::Space gives false. If two controls share a name, the one with
// the lower value gets it.
bool Input::keyboardKey(std::string_view name, const Key* fallback, Key& out) const {
    for (std::size_t i = 0; i < kControls; ++i)
        if (keyBinds_[i] == name) {
            out = controlKey(static_cast<Control>(i));
            return true;
        }
    if (!fallback) return false;
    // A control's own key, now on another key, is left without one.
    for (std::size_t i = 0; i < kControls; ++i)
        if (controlKey(static_cast<Control>(i)) == *fallback) return false;
    out = *fallback;
    return true;
}

bool Input::padKey(std::string_view name, Key& out) const {
    for (std::size_t i = 0; i < kControls; ++i)
        if (padBinds_[i] == name) {
            out = controlKey(static_cast<Control>(i));
            return true;
        }
    // Menus are worked by the d-pad and backed out of with B, unless B was given a control.
    static constexpr std::pair<std::string_view, Key> kMenu[] = {
        {"dpup", Key::Up}, {"dpdown", Key::Down}, {"dpleft", Key::Left}, {"dpright", Key::Right}, {"b", Key::Escape}};
    for (const auto& [n, k] : kMenu)
        if (n == name) {
            out = k;
            return true;
        }
    return false;
}

// The serial grows with each press, so that the same name pressed twice still shows as something
// new.
void Input::notePhysicalPress(std::string_view name, bool pad) {
    lastPress_.name = name;
    lastPress_.pad = pad;
    ++lastPress_.serial;
}

// The handle turns null only once the object is freed; the other checks drop one that is marked
// destroyed but not yet removed, or is inactive.
SceneObject* Input::modal() const {
    SceneObject* m = modal_.get();
    return m && !m->destroyed() && m->activeInHierarchy() ? m : nullptr;
}

// Takes a press away from whoever asks later in the frame. Without a press this frame it does
// nothing, so a key held from before is left alone.
void Input::consume(Key k) {
    const auto i = index(k);
    if (!down_[i]) return;
    down_[i] = false;
    if (up_[i])
        up_[i] = false;  // pressed and let go within the frame
    else if (held_[i])
        swallowed_[i] = true;
}

SceneObject* Input::uiFocus() const {
    SceneObject* f = uiFocus_.get();
    return f && !f->destroyed() && f->activeInHierarchy() ? f : nullptr;
}

void Input::beginFrame() {
    // A negative forcedBlock_ leaves the choice to the modal; 1 blocks and 0 does not, whatever is
    // open.
    blocked_ = forcedBlock_ >= 0 ? forcedBlock_ == 1 : modal() != nullptr;
    down_.fill(false);
    up_.fill(false);
    pointerFrame_.clear();
    textFrame_.clear();
    keyFrame_.clear();
    applyQueued();
}

// Adds to the frame's lists without clearing them, which is beginFrame's part.
void Input::applyQueued() {
    for (const auto& e : queue_) {
        auto i = index(e.key);
        if (e.pressed) {
            // A repeated press of a held key is no new press. A press and release queued together
            // set both edges and leave the key not held.
            if (!held_[i]) down_[i] = true;
            held_[i] = true;
        } else {
            if (held_[i] && !swallowed_[i]) up_[i] = true;
            swallowed_[i] = false;
            held_[i] = false;
        }
    }
    keyFrame_.insert(keyFrame_.end(), queue_.begin(), queue_.end());
    queue_.clear();
    pointerFrame_.insert(pointerFrame_.end(), pointerQueue_.begin(), pointerQueue_.end());
    pointerQueue_.clear();
    textFrame_ += textQueue_;
    textQueue_.clear();
}

// Bit i stands for the key of index i, so kCount must not pass 32.
std::uint32_t Input::heldMask() const {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < kCount; ++i)
        if (held_[i]) mask |= 1u << i;
    return mask;
}

// Sets no edges: a key restored as held gives no press, but its later release counts.
void Input::setHeldMask(std::uint32_t mask) {
    for (std::size_t i = 0; i < kCount; ++i) held_[i] = (mask >> i) & 1u;
}

// Events still queued are dropped too, while bindings and the last physical press stay. A key
// physically down now counts as up, so its release goes unreported.
void Input::reset() {
    held_.fill(false);
    swallowed_.fill(false);
    down_.fill(false);
    up_.fill(false);
    queue_.clear();
    keyFrame_.clear();
    pointerQueue_.clear();
    pointerFrame_.clear();
    textQueue_.clear();
    textFrame_.clear();
}

}  // namespace af
