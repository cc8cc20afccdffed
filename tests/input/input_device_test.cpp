// Device events as the game sees them: keys, typing, pointer and touch, window events.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/input_device.h"
#include "platform/render/components.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_input.h"

namespace af {
namespace {

// One frame at 60 per second, the step by which the tests below advance the engine.
constexpr float kFrame = 1.0f / 60;

// Builds a key event as SDL would report it. The symbol (what the layout prints) and the scancode
// (where the key sits) are separate arguments so that a test can make them disagree, as another
// keyboard layout does.
SDL_Event keyEvent(SDL_Keycode sym, SDL_Scancode sc, bool down, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    return e;
}

// A left button event at a window pixel. The last argument names the mouse; SDL_TOUCH_MOUSEID
// marks a click that SDL made up from a touch.
SDL_Event mouseButton(int x, int y, bool down, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The position is a fraction of the window from 0 to 1, with y growing downwards, not pixels.
// SDL_MOUSE_TOUCHID as the touch device marks a touch made up from a mouse. The finger id is
// fixed, so a down and an up belong to the same finger.
SDL_Event finger(float x, float y, bool down, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Keys and window events need no window: they are fed straight in.
class DeviceKeys : public ::testing::Test {
protected:
    // Hands the event straight to the device without SDL's queue. Key states are read after the
    // next frame().
    void feed(const SDL_Event& e) { device.handle(e); }
    void frame() { engine.frame(kFrame); }

    // The engine is declared first because the device's initializer uses it, and members are built
    // in the order of declaration. The null renderer means no window, which is enough where no
    // position has to be mapped.
    Engine engine;
    InputDevice device{engine, nullptr};
};

// A physical key, as symbol and scancode, and the game key it must arrive as.
struct KeyCase {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Key key;
};

// GoogleTest finds this by argument type and prints it for a failing case in place of the raw
// bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << "sym " << c.sym << " scancode " << c.scancode; }

class DeviceKeyMapping : public DeviceKeys, public ::testing::WithParamInterface<KeyCase> {};

// Press and release fall in separate frames, so the edge (keyDown, keyUp) and the held state (key)
// can be checked for each.
TEST_P(DeviceKeyMapping, PressAndReleaseReachTheGame) {
    const auto& c = GetParam();
    feed(keyEvent(c.sym, c.scancode, true));
    frame();
    EXPECT_TRUE(engine.input().keyDown(c.key));
    EXPECT_TRUE(engine.input().key(c.key));
    feed(keyEvent(c.sym, c.scancode, false));
    frame();
    EXPECT_TRUE(engine.input().keyUp(c.key));
    EXPECT_FALSE(engine.input().key(c.key));
}

// Several physical keys share one game key: the system's back button counts as Escape, the
// application key as Menu and the keypad's Enter as Enter.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, DeviceKeyMapping,
    ::testing::Values(KeyCase{SDLK_SPACE, SDL_SCANCODE_SPACE, Key::Space},
                      KeyCase{SDLK_z, SDL_SCANCODE_Z, Key::Z}, KeyCase{SDLK_x, SDL_SCANCODE_X, Key::X},
                      KeyCase{SDLK_s, SDL_SCANCODE_S, Key::S}, KeyCase{SDLK_l, SDL_SCANCODE_L, Key::L},
                      KeyCase{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, Key::Escape},
                      KeyCase{SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, Key::Escape},
                      KeyCase{SDLK_HOME, SDL_SCANCODE_HOME, Key::Home},
                      KeyCase{SDLK_MENU, SDL_SCANCODE_MENU, Key::Menu},
                      KeyCase{SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, Key::Menu},
                      KeyCase{SDLK_RETURN, SDL_SCANCODE_RETURN, Key::Enter},
                      KeyCase{SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, Key::Enter},
                      KeyCase{SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, Key::Backspace},
                      KeyCase{SDLK_LEFT, SDL_SCANCODE_LEFT, Key::Left},
                      // A Russian layout: the S key gives a Cyrillic letter, still the S key.
                      KeyCase{0x44B, SDL_SCANCODE_S, Key::S}));

// SDL sends further key-down events with the repeat flag while a key is held. The second event
// here has it set, and must leave the key held without a new press.
TEST_F(DeviceKeys, HeldKeyRepeatsAreNotNewPresses) {
    feed(keyEvent(SDLK_SPACE, SDL_SCANCODE_SPACE, true));
    frame();
    feed(keyEvent(SDLK_SPACE, SDL_SCANCODE_SPACE, true, true));
    frame();
    EXPECT_FALSE(engine.input().keyDown(Key::Space));
    EXPECT_TRUE(engine.input().key(Key::Space));
}

// Escape and the back button both hold Key::Escape. With two holders, the first release brings it
// down to one and is not reported; the second leaves none and gives the keyUp.
TEST_F(DeviceKeys, AKeyHeldByTwoSourcesIsReleasedWithTheLast) {
    feed(keyEvent(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true));
    feed(keyEvent(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, true));
    frame();
    feed(keyEvent(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false));
    frame();
    EXPECT_TRUE(engine.input().key(Key::Escape));
    EXPECT_FALSE(engine.input().keyUp(Key::Escape));
    feed(keyEvent(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, false));
    frame();
    EXPECT_TRUE(engine.input().keyUp(Key::Escape));
    EXPECT_FALSE(engine.input().key(Key::Escape));
}

// The Key values stand for what the game listens to, not for what is under the finger: with the
// button moved to F, pressing F arrives as Key::Space. The steps build on one another, so the keys
// still held and the bindings made earlier matter further down.
TEST_F(DeviceKeys, AMovedControlAnswersItsNewKeyOnly) {
    Input& in = engine.input();
    in.bindKey(Control::Button, "f");
    // Space now carries two meanings: as a physical key it pauses, arriving as Key::Escape, while
    // Key::Space remains the name of the one button.
    in.bindKey(Control::Pause, "space");
    feed(keyEvent(SDLK_f, SDL_SCANCODE_F, true));
    frame();
    EXPECT_TRUE(in.keyDown(Key::Space));
    // The last physical press reports the key really touched, not the control it was turned into.
    EXPECT_EQ(in.lastPhysicalPress().name, "f");
    // Rebinding while F is held: F still lets go of what it pressed.
    in.bindKey(Control::Button, "g");
    // The release has to follow what F pressed when it went down. Looked up in the new bindings, F
    // would belong to nothing and Key::Space would stay held.
    feed(keyEvent(SDLK_f, SDL_SCANCODE_F, false));
    frame();
    EXPECT_TRUE(in.keyUp(Key::Space));
    // Space is the pause now; Escape, moved nowhere... is nothing (its control left it).
    feed(keyEvent(SDLK_SPACE, SDL_SCANCODE_SPACE, true));
    frame();
    EXPECT_TRUE(in.keyDown(Key::Escape));
    EXPECT_FALSE(in.key(Key::Space));
    feed(keyEvent(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true));
    frame();
    EXPECT_FALSE(in.keyDown(Key::Escape));
    // The system's back button pauses whatever is bound; other keys are untouched.
    feed(keyEvent(SDLK_SPACE, SDL_SCANCODE_SPACE, false));
    // Space lets go of the pause first in this frame. Were it still holding Key::Escape, the back
    // button would be a second holder and not a new press.
    feed(keyEvent(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, true));
    feed(keyEvent(SDLK_z, SDL_SCANCODE_Z, true));
    frame();
    EXPECT_TRUE(in.keyDown(Key::Escape));
    EXPECT_TRUE(in.keyDown(Key::Z));
    // A Russian layout: the F key is still the F key.
    in.bindKey(Control::Button, "f");
    feed(keyEvent(0x430, SDL_SCANCODE_F, true));
    frame();
    EXPECT_TRUE(in.keyDown(Key::Space));
}

// Enter is bound to the one button here, yet while a field wants text it must arrive as Enter;
// otherwise a typed line could not be sent.
TEST_F(DeviceKeys, TypingKeepsEveryKeyWhereverTheControlsAre) {
    Input& in = engine.input();
    in.bindKey(Control::Button, "return");
    in.setWantsText(true);
    feed(keyEvent(SDLK_RETURN, SDL_SCANCODE_RETURN, true));
    frame();
    EXPECT_TRUE(in.keyDown(Key::Enter));
    EXPECT_FALSE(in.key(Key::Space));
}

// A release can arrive alone, for instance when the key went down before the game was listening.
// It must not produce a keyUp for a press the game never saw.
TEST_F(DeviceKeys, AReleaseWithoutAPressIsIgnored) {
    feed(keyEvent(SDLK_SPACE, SDL_SCANCODE_SPACE, false));
    frame();
    EXPECT_FALSE(engine.input().keyUp(Key::Space));
}

// Typing an "s" or a space must not also trigger the control on that key. Escape gives no text and
// keeps working, so a player can still get out while a field is active.
TEST_F(DeviceKeys, WhileTypingLetterKeysAreTextNotControls) {
    engine.input().setWantsText(true);
    for (auto [sym, sc] : {std::pair{SDLK_s, SDL_SCANCODE_S}, std::pair{SDLK_l, SDL_SCANCODE_L},
                           std::pair{SDLK_SPACE, SDL_SCANCODE_SPACE}})
        feed(keyEvent(sym, sc, true));
    feed(keyEvent(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true));
    frame();
    EXPECT_FALSE(engine.input().key(Key::S));
    EXPECT_FALSE(engine.input().key(Key::L));
    EXPECT_FALSE(engine.input().key(Key::Space));
    EXPECT_TRUE(engine.input().keyDown(Key::Escape));
}

// The typing filter must hold back new presses, not the release of a key already down; otherwise S
// would stay held for as long as the field is open, and after it.
TEST_F(DeviceKeys, AKeyHeldWhenTypingBeginsIsStillReleased) {
    feed(keyEvent(SDLK_s, SDL_SCANCODE_S, true));
    frame();
    engine.input().setWantsText(true);
    feed(keyEvent(SDLK_s, SDL_SCANCODE_S, false));
    frame();
    EXPECT_TRUE(engine.input().keyUp(Key::S));
    EXPECT_FALSE(engine.input().key(Key::S));
}

// The opposite of the rule for held keys in play: while typing, a repeat event for Backspace
// counts as a new press, so holding it deletes on. The frame without an event in between shows
// that keyDown lasts a single frame and that the second one comes from the repeat.
TEST_F(DeviceKeys, WhileTypingAHeldBackspaceRepeats) {
    engine.input().setWantsText(true);
    feed(keyEvent(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true));
    frame();
    EXPECT_TRUE(engine.input().keyDown(Key::Backspace));
    frame();
    EXPECT_FALSE(engine.input().keyDown(Key::Backspace));
    feed(keyEvent(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true, true));
    frame();
    EXPECT_TRUE(engine.input().keyDown(Key::Backspace));
    EXPECT_TRUE(engine.input().key(Key::Backspace));
}

TEST_F(DeviceKeys, QuitAndWindowCloseEndTheGame) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    feed(e);
    // Read without a frame in between: the request is made while the event is handled.
    EXPECT_TRUE(engine.quitRequested());

    // A second engine, because the first has already been asked to quit and would pass the check
    // whatever the window event did.
    Engine other;
    InputDevice device2{other, nullptr};
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    device2.handle(close);
    EXPECT_TRUE(other.quitRequested());
}

TEST_F(DeviceKeys, LosingFocusIsNotQuitting) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    feed(e);
    EXPECT_FALSE(engine.quitRequested());
}

// Pointer and touch go through a window (the dummy video driver in tests) so that
// positions are mapped as a player's are.
class DevicePointer : public ::testing::Test {
protected:
    // The renderer comes first, since the device is given a plain pointer to it; if it can't be
    // created, the assertion stops here before that pointer is used.
    void SetUp() override {
        std::string error;
        renderer = Renderer::create(engine, {false, false, "arcflip test"}, error);
        ASSERT_TRUE(renderer) << error;
        device = std::make_unique<InputDevice>(engine, renderer.get());
        ui = std::make_unique<UiInput>(engine);

        // A button over the whole canvas counts what reaches it.
        SceneObject& o = engine.create("Tap");
        // Anchors at opposite corners with no size of its own stretch the button over the canvas,
        // so a test needn't aim at it. Pressing and clicking are counted apart, as the first comes
        // on the way down and the second on release.
        auto& r = o.add<UiRect>();
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.size = {0, 0};
        o.add<Image>();
        auto& b = o.add<Button>();
        b.onPress.push_back([this] { ++presses; });
        b.onClick.push_back([this] { ++clicks; });
    }
    // Taken down in the reverse order of SetUp: the device holds a pointer to the renderer and
    // must go before it. The engine, a plain member, outlives them all.
    void TearDown() override {
        ui.reset();
        device.reset();
        renderer.reset();
    }
    // Puts the event into SDL's own queue, so it takes the same road as a real one and is picked
    // up during the next frame. SDL_PushEvent copies the event, so a local is enough; a result
    // other than 1 means it was filtered out or failed.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // The events of the frame just run, so it has to be read before the next engine.frame().
    std::size_t pointerEventsThisFrame() { return engine.input().pointerEvents().size(); }

    Engine engine;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<InputDevice> device;
    std::unique_ptr<UiInput> ui;
    int presses = 0, clicks = 0;
};

// One frame must be enough for the event to be polled and to reach the button. If the interface
// ran before the device, the press would be counted a frame late and this would fail.
TEST_F(DevicePointer, APressReachesTheUiInTheFrameItWasPolled) {
    push(mouseButton(10, 10, true));
    engine.frame(kFrame);
    EXPECT_EQ(presses, 1);
    push(mouseButton(10, 10, false));
    engine.frame(kFrame);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DevicePointer, TouchesAreNotCountedTwice) {
    // SDL reports a touch also as a mouse click, and a click also as a touch; only the
    // real kind of each counts.
    push(finger(0.5f, 0.5f, true));
    // The first frame holds a real finger and its made-up mouse click, the second a real mouse
    // release and its made-up touch. Each frame must keep one event of the two.
    push(mouseButton(640, 360, true, SDL_TOUCH_MOUSEID));
    engine.frame(kFrame);
    EXPECT_EQ(pointerEventsThisFrame(), 1u);
    push(mouseButton(100, 100, false));
    push(finger(0.1f, 0.1f, false, SDL_MOUSE_TOUCHID));
    engine.frame(kFrame);
    EXPECT_EQ(pointerEventsThisFrame(), 1u);
    // The finger's press and the mouse's release together make one press and one click. A
    // duplicate let through would raise one of these counts.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DevicePointer, TouchPositionsAreMappedFromTheWindowToTheCanvas) {
    int w = 0, h = 0;
    // The window's real size is asked for and not assumed, because both the expected point and the
    // tolerance depend on it.
    SDL_GetWindowSize(static_cast<SDL_Window*>(renderer->sdlWindow()), &w, &h);
    push(finger(0.25f, 0.75f, true));
    engine.frame(kFrame);
    ASSERT_EQ(pointerEventsThisFrame(), 1u);
    // Where the mouse at the nearest window pixel lands, within that pixel.
    const Vec2 expected = renderer->windowToCanvas(static_cast<int>(w * 0.25f + 0.5f), static_cast<int>(h * 0.75f + 0.5f));
    const Vec2 got = engine.input().pointerEvents()[0].position;
    // The tolerance is the canvas width covered by one window pixel, since the rounding above
    // can't be off by more than that.
    EXPECT_NEAR(got.x, expected.x, Renderer::kCanvasWidth / static_cast<float>(w));
    EXPECT_NEAR(got.y, expected.y, Renderer::kCanvasHeight / static_cast<float>(h));
    // A quarter across and three quarters down the window: left of middle, below it (y up).
    EXPECT_LT(got.x, Renderer::kCanvasWidth / 2);
    EXPECT_LT(got.y, Renderer::kCanvasHeight / 2);
}

// Fingers and the mouse land on the same canvas point on every shape of window: SDL's
// renderer maps fingers into its viewport before the game sees them, which a letterbox
// once turned into a second mapping.
struct WindowShape {
    int w, h;
};
void PrintTo(const WindowShape& s, std::ostream* os) { *os << s.w << "x" << s.h; }

// Repeats the pointer fixture's setup for each window shape, so no case inherits the size of the
// one before.
class DeviceTapShapes : public DevicePointer, public ::testing::WithParamInterface<WindowShape> {};

TEST_P(DeviceTapShapes, FingerAndMouseReachTheCanvasPointUnderThem) {
    const WindowShape shape = GetParam();
    auto* window = static_cast<SDL_Window*>(renderer->sdlWindow());
    SDL_SetWindowSize(window, shape.w, shape.h);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // The figures below are worked out for this shape; if the window refused the size, a mismatch
    // there would say nothing about the mapping.
    ASSERT_EQ(w, shape.w);
    ASSERT_EQ(h, shape.h);
    engine.frame(kFrame);  // the resize is seen and a frame drawn into the new letterbox
    engine.frame(kFrame);
    // The 16:9 canvas as large as fits, centred.
    const float s = std::min(w / Renderer::kCanvasWidth, h / Renderer::kCanvasHeight);
    // What is left over is split evenly between two bars. In that portrait window the picture is
    // about 219 pixels high, so top is (844 - 219) / 2, roughly 312, and left is 0.
    const float left = (w - Renderer::kCanvasWidth * s) / 2, top = (h - Renderer::kCanvasHeight * s) / 2;
    // The middle alone would hide a wrong scale, since it maps to itself under any centred one.
    // The other points lie towards the corners, where such an error is largest.
    const Vec2 targets[] = {{640, 360}, {100, 80}, {1200, 650}, {20, 700}};
    for (const Vec2 t : targets) {
        // The canvas counts y upwards and the window downwards, hence the subtraction: a target at
        // 700 of 720 lies 20 units below the picture's top edge.
        const float x = left + t.x * s, y = top + (Renderer::kCanvasHeight - t.y) * s;
        // Dividing by the scale turns pixels into canvas units. At a scale of 0.305 it comes to
        // about 4.9 units, at 1 to 1.5.
        const float tolerance = 1.5f / s;  // a window pixel, in canvas units
        // The fraction is taken of the whole window, bars included, as SDL reports fingers.
        push(finger(x / w, y / h, true));
        engine.frame(kFrame);
        ASSERT_EQ(pointerEventsThisFrame(), 1u);
        Vec2 got = engine.input().pointerEvents()[0].position;
        EXPECT_NEAR(got.x, t.x, tolerance) << "finger at canvas " << t.x << "," << t.y;
        EXPECT_NEAR(got.y, t.y, tolerance) << "finger at canvas " << t.x << "," << t.y;
        // The finger is lifted in a frame of its own, so that the mouse press below is again the
        // single event of its frame.
        push(finger(x / w, y / h, false));
        engine.frame(kFrame);

        // A mouse position is a whole pixel; rounding moves it by half a pixel at most, well
        // inside the tolerance.
        push(mouseButton(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), true));
        engine.frame(kFrame);
        ASSERT_EQ(pointerEventsThisFrame(), 1u);
        got = engine.input().pointerEvents()[0].position;
        EXPECT_NEAR(got.x, t.x, tolerance) << "mouse at canvas " << t.x << "," << t.y;
        EXPECT_NEAR(got.y, t.y, tolerance) << "mouse at canvas " << t.x << "," << t.y;
        push(mouseButton(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), false));
        engine.frame(kFrame);
    }
}

// Landscape as the canvas, portrait (bars above and below), wide (bars at the sides).
INSTANTIATE_TEST_SUITE_P(Shapes, DeviceTapShapes,
                         ::testing::Values(WindowShape{1280, 720}, WindowShape{390, 844}, WindowShape{844, 390},
                                           WindowShape{1600, 700}, WindowShape{800, 800}));

// The same letter is sent twice: first with no field open, when it must be dropped, then with one
// open. The first copy must not turn up later either, as the final text is a single letter.
TEST_F(DevicePointer, TextArrivesOnlyWhileAFieldWantsIt) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array, so the copy is bounded by the array's size.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "ы");
    push(text);
    engine.frame(kFrame);
    EXPECT_EQ(engine.input().text(), "");

    engine.input().setWantsText(true);
    engine.frame(kFrame);  // text input goes on at the start of the next poll
    push(text);
    engine.frame(kFrame);
    EXPECT_EQ(engine.input().text(), "ы");
}

// A virtual pad stands in for a real one: plugged in while the game runs, its south
// button is the one button and Start pauses.
class DevicePad : public DevicePointer {
protected:
    void SetUp() override {
        // The test window never has the focus, and pads are ignored without it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        DevicePointer::SetUp();
        // An assertion that fails in the base SetUp returns from that function alone. Without this
        // check the next line would use a device that was never created.
        if (HasFatalFailure()) return;
        device->openPads();  // the game asks once its window has shown a frame
        // Six axes, every standard controller button and no hats. The result is a device index,
        // negative on failure.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        // An index can shift as devices come and go, while the instance id stays with this pad. It
        // is what unplug() searches by.
        instance = SDL_JoystickGetDeviceInstanceID(index);
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        engine.frame(kFrame);  // the game hears of the new pad
    }
    // The pad goes first, because unplug() runs a frame and still needs the device and renderer.
    // The pointer is null when setup stopped early or the test has already pulled the pad out. The
    // hint is reset because SDL's hints are shared by the whole process and would reach later
    // tests.
    void TearDown() override {
        if (joystick) unplug();
        DevicePointer::TearDown();
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    }
    // Setting the button changes the virtual pad's state; the update makes SDL turn that into an
    // event, and the frame lets the game poll it. After this call the edges can be read at once.
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickUpdate();
        engine.frame(kFrame);
    }
    // Closes the handle, then looks for the pad's present index by its instance id, since
    // detaching takes an index. The frame at the end lets the game hear of the removal.
    void unplug() {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
        engine.frame(kFrame);
    }

    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};

TEST_F(DevicePad, SouthButtonIsTheOneButtonStartPausesBBacksOutAndTheDPadMovesTheFocus) {
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(engine.input().keyDown(Key::Space));
    button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(engine.input().keyUp(Key::Space));
    button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_TRUE(engine.input().keyDown(Key::Escape));
    // Start is released before B is pressed: both arrive as Key::Escape, and B must be seen to
    // make a new press of its own.
    button(SDL_CONTROLLER_BUTTON_START, false);
    button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_TRUE(engine.input().keyDown(Key::Escape));
    EXPECT_FALSE(engine.input().keyDown(Key::Space));
    button(SDL_CONTROLLER_BUTTON_B, false);
    // The directions must arrive as the arrow keys, so code that moves the focus needs no
    // knowledge of pads.
    const std::pair<SDL_GameControllerButton, Key> pad[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
                                       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
                                       {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
                                       {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right}};
    for (const auto& [b, k] : pad) {
        button(b, true);
        EXPECT_TRUE(engine.input().keyDown(k)) << b;
        button(b, false);
        EXPECT_TRUE(engine.input().keyUp(k)) << b;
    }
}

// Moving the button to B takes it away from A and also replaces what B did before, which was to
// arrive as Escape.
TEST_F(DevicePad, MovedPadButtons) {
    Input& in = engine.input();
    in.bindPad(Control::Button, "b");
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_FALSE(in.keyDown(Key::Space));
    // A no longer does anything, yet it is still reported as the last physical press, and as one
    // that came from a pad.
    EXPECT_EQ(in.lastPhysicalPress().name, "a");
    EXPECT_TRUE(in.lastPhysicalPress().pad);
    // A is still down at this point; since it is bound to nothing, it doesn't keep B from making a
    // fresh press.
    button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_TRUE(in.keyDown(Key::Space));
    button(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_TRUE(in.keyUp(Key::Space));
    // The back button opens the map until moved.
    button(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_TRUE(in.keyDown(Key::L));
}

// The keyboard and the pad are two holders of one game key. The Space press waits in SDL's queue
// until the frame inside button() runs, so both go down in the same frame.
TEST_F(DevicePad, SpaceAndThePadHoldTheButtonTogether) {
    push(keyEvent(SDLK_SPACE, SDL_SCANCODE_SPACE, true));
    button(SDL_CONTROLLER_BUTTON_A, true);
    push(keyEvent(SDLK_SPACE, SDL_SCANCODE_SPACE, false));
    engine.frame(kFrame);
    // Space has let go but the pad has not, so the button must remain held; the release comes with
    // the pad's own.
    EXPECT_TRUE(engine.input().key(Key::Space));
    button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(engine.input().keyUp(Key::Space));
}

TEST_F(DevicePad, APadPulledOutWithTheButtonHeldLetsGo) {
    button(SDL_CONTROLLER_BUTTON_A, true);
    // Makes sure the button is held first, or the release below would have nothing to release.
    ASSERT_TRUE(engine.input().key(Key::Space));
    unplug();
    // The test never releases the button, so the keyUp has to come from the pad's removal.
    // Otherwise the key would stay held with nothing left to let it go.
    EXPECT_TRUE(engine.input().keyUp(Key::Space));
    EXPECT_FALSE(engine.input().key(Key::Space));
}

}  // namespace
}  // namespace af
