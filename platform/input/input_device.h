#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"

union SDL_Event;

namespace af {

class Renderer;

// The devices behind Input: keyboard, mouse and touch (as one pointer), game controllers
// and text entry, plus the window and app events that concern the whole game (close,
// resize, going to the background). Without a renderer there is no window and nothing
// to poll. Registers itself with the engine for its lifetime; the UI layer, which reads
// what this one queues, must be added after it.
class InputDevice final : public Subsystem {
public:
    InputDevice(Engine& engine, Renderer* renderer);
    ~InputDevice() override;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    void gatherInput(Engine& engine) override;

    // One SDL event; gatherInput feeds every pending one through here.
    void handle(const SDL_Event& event);

    // Starts looking for game controllers (those already plugged in are announced as
    // added); left until the window has shown its first frame, which need not wait for it.
    void openPads();

private:
    // A key can be held by several sources at once (space and a pad's south button);
    // the game sees it released only when the last one lets go.
    void sourceDown(Key k);
    void sourceUp(Key k);
    void keyEvent(const SDL_Event& e, bool down);
    void pointerEvent(int windowX, int windowY, bool down);
    void fingerEvent(float nx, float ny, bool motion, bool down);
    void controllerAdded(int deviceIndex);
    void controllerRemoved(std::int32_t instanceId);
    void controllerButton(std::int32_t instanceId, int button, bool down);
    void syncTextInput();
    void paste();

    static constexpr int kNoKey = -1;
    struct Pad {
        void* controller;  // SDL_GameController*
        std::int32_t instanceId;
        // The game key each held button went down as, so that it lets go of that one
        // even when the buttons were moved meanwhile.
        std::array<signed char, 32> heldAs;
    };

    Engine& engine_;
    Renderer* renderer_;
    bool polling_ = false;
    bool padsInit_ = false;
    bool padsAsked_ = false;
    bool textOn_ = false;
    std::array<std::uint8_t, static_cast<std::size_t>(Key::Count)> holders_{};
    std::vector<Pad> pads_;
    std::array<signed char, 512> keyHeldAs_;  // by scancode, as heldAs
    std::string scratchName_;
};

}  // namespace af
