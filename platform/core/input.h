#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include <string>

namespace af {

class SceneObject;

enum class Key : unsigned char {
    Space, Z, X, S, L, Escape, Home, Menu,
    Up, Down, Left, Right, Enter, Backspace, F11, Count
};

// Names used by play scripts; returns false for an unknown name.
bool keyFromName(std::string_view name, Key& out);

// The controls a player can move to another key or pad button, and the game key each
// reaches: the one button (Space), pause (Escape), the map (L).
enum class Control : unsigned char { Button, Pause, Map, Count };
inline constexpr std::size_t kControls = static_cast<std::size_t>(Control::Count);
Key controlKey(Control c);
// Their keys and pad buttons until the player moves them, by device name (lower case).
std::string_view defaultKeyName(Control c);   // "space", "escape", "l"
std::string_view defaultPadName(Control c);   // "a", "start", "back"

// Keyboard state as behaviours see it. Device backends and play scripts queue events;
// the engine applies them at the start of a frame, so "down this frame" means exactly one frame.
class Input {
public:
    // While a modal screen is up the game below hears no key at all.
    bool key(Key k) const { return !blocked_ && held_[index(k)]; }
    bool keyDown(Key k) const { return !blocked_ && down_[index(k)]; }
    bool keyUp(Key k) const { return !blocked_ && up_[index(k)]; }

    // The UI took this frame's press of the key (a panel's button): the game below does
    // not hear it, nor the release that ends that press, whatever scene is up by then.
    void consume(Key k);

    // The UI object the arrow keys have put the focus on, drawn with a ring; null when the
    // pointer was used last.
    SceneObject* uiFocus() const;
    void setUiFocus(Ref<SceneObject> o) { uiFocus_ = std::move(o); }

    // A full-screen platform screen (an advertisement, the leaderboard) that takes all
    // input while it exists and is active: keys go nowhere, pointer events only to it.
    void setModal(Ref<SceneObject> root) { modal_ = std::move(root); }
    // The modal screen in force, or null.
    SceneObject* modal() const;

    // Pointer (mouse and touch as one): positions in the 1280x720 canvas, y up. A target
    // aims the event at a named UI object instead of a position (play scripts).
    struct PointerEvent {
        bool down;
        Vec2 position;
        Ref<SceneObject> target;
    };
    const std::vector<PointerEvent>& pointerEvents() const { return pointerFrame_; }
    void queuePointer(PointerEvent e) { pointerQueue_.push_back(std::move(e)); }
    Vec2 pointerPosition() const { return pointerPosition_; }
    void setPointerPosition(Vec2 p) { pointerPosition_ = p; }

    // Text typed this frame (UTF-8). Device text input is on only while wantsText is set.
    const std::string& text() const { return textFrame_; }
    void queueText(std::string_view utf8) { textQueue_ += utf8; }
    bool wantsText() const { return wantsText_; }
    void setWantsText(bool w) { wantsText_ = w; }

    // Physical keys and pad buttons by their device names, lower case ("f", "left shift";
    // "a", "start"). A bound name reaches its control's key; the key a control was moved
    // away from reaches nothing. `fallback` is the game key the device key is otherwise.
    void bindKey(Control c, std::string_view name);  // empty: the default
    void bindPad(Control c, std::string_view name);
    const std::string& keyBinding(Control c) const { return keyBinds_[static_cast<std::size_t>(c)]; }
    const std::string& padBinding(Control c) const { return padBinds_[static_cast<std::size_t>(c)]; }
    bool keyboardKey(std::string_view name, const Key* fallback, Key& out) const;
    bool padKey(std::string_view name, Key& out) const;
    // What a device key or pad button press says, so that a settings screen can bind it;
    // `serial` counts the presses.
    void notePhysicalPress(std::string_view name, bool pad);
    struct PhysicalPress {
        std::string name;
        bool pad = false;
        unsigned serial = 0;
    };
    const PhysicalPress& lastPhysicalPress() const { return lastPress_; }

    struct KeyEvent {
        Key key;
        bool pressed;
    };
    // The key events applied this frame, as queued (recordings replay them).
    const std::vector<KeyEvent>& keyEvents() const { return keyFrame_; }
    // The held keys as a bit set (bit = Key's number), and setting them without edges:
    // a replay starts with what was held when its run began.
    std::uint32_t heldMask() const;
    void setHeldMask(std::uint32_t mask);

    // While a recording drives the game, devices pass nothing on: they only count each
    // press, so that a demo can end on any input.
    void setReplayDriven(bool on) { replayDriven_ = on; }
    bool replayDriven() const { return replayDriven_; }
    void noteDevicePress() { ++devicePresses_; }
    // Whether a modal screen takes all input this frame. A replay forces what the run saw
    // (1 blocked, 0 not) in place of its own screens; -1 lets the screens decide again.
    bool blocked() const { return blocked_; }
    void forceBlocked(int state) { forcedBlock_ = state; }
    std::uint64_t devicePresses() const { return devicePresses_; }

    // Input queued for the next frame and not applied yet.
    bool hasQueued() const { return !queue_.empty() || !pointerQueue_.empty(); }

    void queuePress(Key k) { queue_.push_back({k, true}); }
    void queueRelease(Key k) { queue_.push_back({k, false}); }
    // Start of a frame: forget last frame's edges, apply what was queued since.
    void beginFrame();
    // Applies what device layers queued during the frame's input step, so that the layers
    // after them (UI) see it this frame; edges add to those beginFrame set.
    void applyQueued();
    void reset();

private:
    static constexpr std::size_t index(Key k) { return static_cast<std::size_t>(k); }
    using Event = KeyEvent;
    static constexpr std::size_t kCount = static_cast<std::size_t>(Key::Count);
    std::array<bool, kCount> held_{}, down_{}, up_{}, swallowed_{};
    std::vector<Event> queue_, keyFrame_;
    std::vector<PointerEvent> pointerQueue_, pointerFrame_;
    std::string textQueue_, textFrame_;
    Vec2 pointerPosition_;
    bool wantsText_ = false;
    Ref<SceneObject> modal_, uiFocus_;
    bool blocked_ = false;
    std::array<std::string, kControls> keyBinds_{std::string("space"), std::string("escape"), std::string("l")};
    std::array<std::string, kControls> padBinds_{std::string("a"), std::string("start"), std::string("back")};
    PhysicalPress lastPress_;

    bool replayDriven_ = false;
    int forcedBlock_ = -1;
    std::uint64_t devicePresses_ = 0;
};

}  // namespace af
