#include "platform/input/input_device.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/store/store.h"

namespace af {

namespace {

constexpr std::size_t slot(Key k) { return static_cast<std::size_t>(k); }

// Keys the game reads. Letters go by the key's symbol first, then by its position, so
// that a layout without Latin letters (Russian) still reaches Z, X, S and L.
bool mapKey(const SDL_Keysym& sym, Key& out) {
    // Symbols are tried first, so on a layout that moves the Latin letters the key labelled Z is
    // Z. The scancodes below are reached only when the symbol matched nothing.
    switch (sym.sym) {
        case SDLK_SPACE: out = Key::Space; return true;
        case SDLK_z: out = Key::Z; return true;
        case SDLK_x: out = Key::X; return true;
        case SDLK_s: out = Key::S; return true;
        case SDLK_l: out = Key::L; return true;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: out = Key::Escape; return true;
        case SDLK_HOME:
        case SDLK_AC_HOME: out = Key::Home; return true;
        case SDLK_MENU:
        case SDLK_APPLICATION: out = Key::Menu; return true;
        case SDLK_UP: out = Key::Up; return true;
        case SDLK_DOWN: out = Key::Down; return true;
        case SDLK_LEFT: out = Key::Left; return true;
        case SDLK_RIGHT: out = Key::Right; return true;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: out = Key::Enter; return true;
        case SDLK_BACKSPACE: out = Key::Backspace; return true;
        case SDLK_F11: out = Key::F11; return true;
        default: break;
    }
    switch (sym.scancode) {
        case SDL_SCANCODE_Z: out = Key::Z; return true;
        case SDL_SCANCODE_X: out = Key::X; return true;
        case SDL_SCANCODE_S: out = Key::S; return true;
        case SDL_SCANCODE_L: out = Key::L; return true;
        default: return false;
    }
}

// While a field takes text, keys that type characters belong to the text: typing "s" in
// the terminal must not also speed the game up, nor "l" open another scene.
bool typesCharacter(Key k) {
    return k == Key::Space || k == Key::Z || k == Key::X || k == Key::S || k == Key::L;
}

// Held editing keys repeat while text is typed.
bool repeatsInText(Key k) { return k == Key::Backspace || k == Key::Left || k == Key::Right; }

// Device names as the bindings hold them: lower case ASCII.
void lowerInto(const char* name, std::string& out) {
    out.clear();
    for (const char* p = name ? name : ""; *p; ++p)
        out += (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
}

}  // namespace

InputDevice::InputDevice(Engine& engine, Renderer* renderer) : engine_(engine), renderer_(renderer) {
    keyHeldAs_.fill(kNoKey);
    engine_.addSubsystem(this);
    if (!renderer_ || !renderer_->sdlWindow()) return;
    polling_ = true;
    // Desktop SDL starts with text input on; it stays off until a field asks.
    SDL_StopTextInput();
    textOn_ = false;
}

void InputDevice::openPads() {
    if (!polling_ || padsAsked_) return;
    padsAsked_ = true;
    padsInit_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!padsInit_) Log::write(std::string("input: no game controllers: ") + SDL_GetError());
}

InputDevice::~InputDevice() {
    engine_.removeSubsystem(this);
    // Pads are closed while the controller subsystem is still up; quitting it comes last.
    for (auto& p : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
    pads_.clear();
    if (polling_) {
        if (textOn_) SDL_StopTextInput();
        if (padsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void InputDevice::gatherInput(Engine& engine) {
    if (!polling_) return;
    // Done before polling, so that the events drained below meet a textOn_ that matches what the
    // UI asked for.
    syncTextInput();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    engine.input().applyQueued();
}

void InputDevice::syncTextInput() {
    const bool want = engine_.input().wantsText();
    // SDL is called only when the wish changes, not every frame.
    if (want == textOn_) return;
    if (want)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
    textOn_ = want;
}

void InputDevice::handle(const SDL_Event& e) {
    if (engine_.input().replayDriven()) {
        switch (e.type) {
            case SDL_KEYDOWN:
                if (!e.key.repeat) engine_.input().noteDevicePress();
                return;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_FINGERDOWN:
            case SDL_CONTROLLERBUTTONDOWN:
                engine_.input().noteDevicePress();
                return;
            case SDL_KEYUP:
            case SDL_TEXTINPUT:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONUP:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
            case SDL_CONTROLLERBUTTONUP:
                return;
            default:
                break;
        }
    }
    switch (e.type) {
        case SDL_QUIT:
            engine_.quit();
            break;
        case SDL_APP_TERMINATING:
            Store::current().flush();
            engine_.quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            // The system may end a backgrounded app without another word.
            Store::current().flush();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                engine_.quit();
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && renderer_)
                renderer_->handleResize();
            // What the window showed may be gone; a still screen has to be shown anew.
            if (renderer_ && (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                              e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                renderer_->repaint();
            break;
        case SDL_KEYDOWN:
            keyEvent(e, true);
            break;
        case SDL_KEYUP:
            keyEvent(e, false);
            break;
        case SDL_TEXTINPUT:
            if (textOn_) engine_.input().queueText(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && renderer_)
                engine_.input().setPointerPosition(renderer_->windowToCanvas(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as mouse events; they are taken from the finger events.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointerEvent(e.button.x, e.button.y, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            // Likewise the mouse can arrive as touches.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            fingerEvent(e.tfinger.x, e.tfinger.y, e.type == SDL_FINGERMOTION, e.type == SDL_FINGERDOWN);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            controllerAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            controllerRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            controllerButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
}

void InputDevice::sourceDown(Key k) {
    auto& n = holders_[slot(k)];
    // Space held on the keyboard and then the pad's south button takes the count from 1 to 2 and
    // queues nothing. Letting either go returns it to 1, and only the second release queues one.
    if (n++ == 0) engine_.input().queuePress(k);
}

void InputDevice::sourceUp(Key k) {
    auto& n = holders_[slot(k)];
    if (n == 0) return;  // pressed before we were watching, or not passed on
    if (--n == 0) engine_.input().queueRelease(k);
}

void InputDevice::keyEvent(const SDL_Event& e, bool down) {
    const SDL_Keysym& sym = e.key.keysym;
    // What the UI asks for now; the device's own text switch follows it at the next poll.
    const bool typing = engine_.input().wantsText();
    if (down && typing && (sym.mod & KMOD_CTRL) && sym.scancode == SDL_SCANCODE_V) {
        paste();
        return;
    }
    if (down && typing && (sym.mod & KMOD_SHIFT) && sym.sym == SDLK_INSERT) {
        paste();
        return;
    }
    const std::size_t code = static_cast<std::size_t>(sym.scancode);
    if (code >= keyHeldAs_.size()) return;
    if (!down) {
        if (keyHeldAs_[code] != kNoKey) sourceUp(static_cast<Key>(keyHeldAs_[code]));
        keyHeldAs_[code] = kNoKey;
        return;
    }
    Key mapped{};
    const bool known = mapKey(sym, mapped);
    Key k = mapped;
    if (e.key.repeat) {
        if (known && typing && repeatsInText(k) && holders_[slot(k)] > 0) {
            engine_.input().queueRelease(k);
            engine_.input().queuePress(k);
        }
        return;
    }
    // Keys go by their place on the keyboard, so that a binding holds in every layout.
    lowerInto(SDL_GetScancodeName(sym.scancode), scratchName_);
    if (!typing) engine_.input().notePhysicalPress(scratchName_, false);
    if (typing) {
        // Text editing keeps every key as it is, wherever the controls were moved.
        if (!known || typesCharacter(k)) return;
    } else if (sym.sym == SDLK_AC_BACK) {
        k = Key::Escape;  // the system's back button pauses, whatever else is bound
    } else if (!engine_.input().keyboardKey(scratchName_, known ? &mapped : nullptr, k)) {
        return;
    }
    if (k == Key::F11 && renderer_) renderer_->toggleFullscreen();
    if (keyHeldAs_[code] != kNoKey) return;
    keyHeldAs_[code] = static_cast<signed char>(k);
    sourceDown(k);
}

void InputDevice::paste() {
    if (!SDL_HasClipboardText()) return;
    char* text = SDL_GetClipboardText();
    if (!text) return;
    engine_.input().queueText(text);
    // SDL hands the caller its own copy of the clipboard text, to be freed with SDL_free.
    SDL_free(text);
}

void InputDevice::pointerEvent(int windowX, int windowY, bool down) {
    if (!renderer_) return;
    const Vec2 p = renderer_->windowToCanvas(windowX, windowY);
    // The position is updated along with the button, since a press may come without a motion event
    // before it.
    engine_.input().setPointerPosition(p);
    engine_.input().queuePointer({down, p, {}});
}

void InputDevice::fingerEvent(float nx, float ny, bool motion, bool down) {
    if (!renderer_ || !renderer_->sdlWindow()) return;
    // SDL's renderer has put the position into its viewport as the event was queued; the
    // renderer leaves that viewport on the whole window between frames, so these are
    // fractions of the window, which the renderer maps through the letterbox.
    const Vec2 p = renderer_->windowFractionToCanvas(nx, ny);
    engine_.input().setPointerPosition(p);
    if (!motion) engine_.input().queuePointer({down, p, {}});
}

void InputDevice::controllerAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const auto& p : pads_)
        if (p.instanceId == id) return;  // already open (plugged in before start)
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        Log::write(std::string("input: cannot open game controller: ") + SDL_GetError());
        return;
    }
    Pad pad{gc, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)), {}};
    pad.heldAs.fill(kNoKey);
    pads_.push_back(pad);
    Log::write(std::string("input: game controller connected: ") + (SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "unnamed"));
}

void InputDevice::controllerRemoved(std::int32_t instanceId) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instanceId == instanceId; });
    if (it == pads_.end()) return;
    // A pad pulled out with a button held must not leave the key held.
    for (signed char& k : it->heldAs)
        if (k != kNoKey) {
            sourceUp(static_cast<Key>(k));
            k = kNoKey;
        }
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->controller));
    pads_.erase(it);
    Log::write("input: game controller disconnected");
}

void InputDevice::controllerButton(std::int32_t instanceId, int button, bool down) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instanceId == instanceId; });
    if (it == pads_.end()) return;
    if (button < 0 || static_cast<std::size_t>(button) >= it->heldAs.size()) return;
    signed char& held = it->heldAs[static_cast<std::size_t>(button)];
    if (!down) {
        if (held != kNoKey) sourceUp(static_cast<Key>(held));
        held = kNoKey;
        return;
    }
    lowerInto(SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button)), scratchName_);
    engine_.input().notePhysicalPress(scratchName_, true);
    Key k;
    if (held != kNoKey || !engine_.input().padKey(scratchName_, k)) return;
    held = static_cast<signed char>(k);
    sourceDown(k);
}

}  // namespace af
