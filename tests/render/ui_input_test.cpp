// Pointer events reaching buttons and input fields, and editing a focused field.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/render/components.h"
#include "platform/render/ui_input.h"

namespace af {
namespace {

constexpr float kFrame = 1.0f / 60;

// The button callbacks hold references to these counters, so a Counts must live as long as events
// can still reach its button.
struct Counts {
    int press = 0, release = 0, click = 0;
};

class UiInputTest : public ::testing::Test {
protected:
    Engine engine;
    // Built from engine, so it has to be declared after it: members are initialised in declaration
    // order.
    UiInput ui{engine};

    // A button of 100x100 whose bottom-left corner is at (x, y).
    Button& button(const char* name, float x, float y, Counts& c, SceneObject* parent = nullptr, int order = 0) {
        SceneObject& o = engine.create(name, parent);
        auto& r = o.add<UiRect>();
        // With anchors and pivot all at zero, anchoredPosition is the bottom-left corner itself.
        // The size is left at the UiRect default, which every hit position in these tests depends
        // on.
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        if (parent) r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = {x, y};
        r.sortingOrder = order;
        o.add<Image>();
        auto& b = o.add<Button>();
        b.onPress.push_back([&c] { ++c.press; });
        b.onRelease.push_back([&c] { ++c.release; });
        b.onClick.push_back([&c] { ++c.click; });
        return b;
    }

    // The empty target means the button is found by position. Each event gets a frame of its own,
    // so a press is fully handled before the release that follows it.
    void pointer(bool down, Vec2 at) {
        engine.input().queuePointer({down, at, {}});
        engine.frame(kFrame);
    }
    // The position lies far outside every rectangle, so only the named target can explain a
    // callback that fires.
    void aimed(bool down, SceneObject& target) {
        engine.input().queuePointer({down, {-1000, -1000}, Ref<SceneObject>(target)});
        engine.frame(kFrame);
    }
    void tap(Vec2 at) {
        pointer(true, at);
        pointer(false, at);
    }
};

TEST_F(UiInputTest, PressReleaseClickByPosition) {
    Counts a;
    Button& b = button("a", 100, 100, a);
    pointer(true, {150, 150});
    EXPECT_TRUE(b.pressed());
    EXPECT_EQ(a.press, 1);
    EXPECT_EQ(a.click, 0);
    pointer(false, {150, 150});
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(a.release, 1);
    EXPECT_EQ(a.click, 1);
    // The button covers 100 to 200 on both axes, so (50, 50) misses it and the press count stays
    // at 1.
    tap({50, 50});  // beside it
    EXPECT_EQ(a.press, 1);
}

TEST_F(UiInputTest, ReleasedElsewhereReleasesWithoutAClick) {
    Counts a, b;
    button("a", 100, 100, a);
    button("b", 300, 100, b);
    pointer(true, {150, 150});
    // The pointer is now over "b", yet the release belongs to "a", which took the press. A click
    // needs press and release on the same button, so neither gets one, and "b" hears nothing at
    // all.
    pointer(false, {350, 150});
    EXPECT_EQ(a.press, 1);
    EXPECT_EQ(a.release, 1);
    EXPECT_EQ(a.click, 0);
    EXPECT_EQ(b.press + b.release + b.click, 0);
}

// The run's tap area hears a release that had no press on it.
TEST_F(UiInputTest, ReleaseOverAButtonThatWasNotPressed) {
    Counts a;
    button("a", 100, 100, a);
    // Nothing lies at (600, 600), so no button holds this press. The release that follows is then
    // delivered by position, unlike one that a pressed button is waiting for.
    pointer(true, {600, 600});
    pointer(false, {150, 150});
    EXPECT_EQ(a.press, 0);
    EXPECT_EQ(a.release, 1);
    EXPECT_EQ(a.click, 0);
}

TEST_F(UiInputTest, NotInteractableIgnoresEverything) {
    Counts a;
    Button& b = button("a", 100, 100, a);
    b.interactable = false;
    tap({150, 150});
    // Naming the target is no way round the flag: it is checked for aimed events as well as for
    // those found by position.
    aimed(true, b.object());
    aimed(false, b.object());
    EXPECT_EQ(a.press + a.release + a.click, 0);
    EXPECT_FALSE(b.pressed());
}

TEST_F(UiInputTest, MadeNonInteractableWhileHeldDoesNotStayHeld) {
    Counts a;
    Button& b = button("a", 100, 100, a);
    pointer(true, {150, 150});
    ASSERT_TRUE(b.pressed());
    // Switched off between press and release. The held state must still be cleared, or the button
    // would stay pressed for good, but the callbacks stay silent.
    b.interactable = false;
    pointer(false, {150, 150});
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(a.release, 0);
    EXPECT_EQ(a.click, 0);
}

TEST_F(UiInputTest, AimedEventsGoToTheTargetWherever) {
    Counts a, cover;
    Button& b = button("a", 100, 100, a);
    // Same rectangle with a higher sorting order, so it would win any search by position; its zero
    // counts show that aimed events skip that search.
    button("cover", 100, 100, cover, nullptr, 5);  // on top of it
    aimed(true, b.object());
    EXPECT_TRUE(b.pressed());
    aimed(false, b.object());
    EXPECT_EQ(a.press, 1);
    EXPECT_EQ(a.release, 1);
    EXPECT_EQ(a.click, 1);
    EXPECT_EQ(cover.press + cover.release + cover.click, 0);
    // A release alone (the play script's `release NAME`) is no click.
    aimed(false, b.object());
    EXPECT_EQ(a.release, 2);
    EXPECT_EQ(a.click, 1);
}

TEST_F(UiInputTest, AimedAtAnInactiveOrDestroyedObjectDoesNothing) {
    Counts a;
    Button& b = button("a", 100, 100, a);
    b.object().setActive(false);
    aimed(true, b.object());
    aimed(false, b.object());
    EXPECT_EQ(a.press + a.release + a.click, 0);
    // Taken while the object still exists. A frame runs after destroy, so the event queued later
    // names an object that is already gone and has to be dropped.
    Ref<SceneObject> gone(b.object());
    engine.destroy(b.object());
    engine.frame(kFrame);
    engine.input().queuePointer({true, {150, 150}, gone});
    engine.frame(kFrame);  // must not reach freed memory
    EXPECT_EQ(a.press, 0);
}

TEST_F(UiInputTest, TopmostWins) {
    Counts low, high, later, child;
    button("low", 100, 100, low, nullptr, 0);
    // Covers 120 to 220 and overlaps "low" between 120 and 200, so the tap at (150, 150) is inside
    // both and only the order decides.
    button("high", 120, 120, high, nullptr, 3);
    tap({150, 150});
    EXPECT_EQ(high.click, 1);
    EXPECT_EQ(low.click, 0);
    // Same sorting order: the later one is drawn over the earlier.
    button("later", 120, 120, later, nullptr, 3);
    tap({150, 150});
    EXPECT_EQ(later.click, 1);
    EXPECT_EQ(high.click, 1);
    // A child is above its parent.
    Button& parent = button("parent", 500, 500, low, nullptr, 0);
    // At (0, 0) inside its parent it covers the parent exactly. The parent counts into low, so
    // low.click staying 0 speaks for both "low" and "parent".
    button("child", 0, 0, child, &parent.object());
    tap({550, 550});
    EXPECT_EQ(child.click, 1);
    EXPECT_EQ(low.click, 0);
}

TEST_F(UiInputTest, InactiveButtonsAreNotHit) {
    Counts top, under;
    button("under", 100, 100, under);
    // Order 1 would put it above "under"; only being inactive takes it out of the search.
    Button& t = button("top", 100, 100, top, nullptr, 1);
    t.object().setActive(false);
    tap({150, 150});
    EXPECT_EQ(top.click, 0);
    EXPECT_EQ(under.click, 1);
}

TEST_F(UiInputTest, ImagesBlockUnlessNotRaycastTargetsAndChildrenPassToTheirButton) {
    Counts a;
    Button& b = button("a", 100, 100, a);
    // The button's own label image: the click reaches the button.
    SceneObject& label = engine.create("label", &b.object());
    // Centred by default, it covers 140 to 160 on both axes, so the tap at (150, 150) lands on the
    // label, which has no Button, and is passed up to its parent.
    label.add<UiRect>().size = {20, 20};
    label.add<Image>();
    tap({150, 150});
    EXPECT_EQ(a.click, 1);
    // A panel drawn over it swallows the pointer...
    SceneObject& panel = engine.create("panel");
    auto& pr = panel.add<UiRect>();
    // Anchors at opposite corners with a zero size stretch the panel over the whole screen, and
    // order 10 puts it above the button.
    pr.anchorMin = {0, 0};
    pr.anchorMax = {1, 1};
    pr.size = {0, 0};
    pr.sortingOrder = 10;
    Image& shade = panel.add<Image>();
    // Inside the button but beside the label, so only the panel can be what stops this tap.
    tap({110, 110});
    EXPECT_EQ(a.click, 1);
    // ...unless it is only decoration.
    shade.raycastTarget = false;
    tap({110, 110});
    EXPECT_EQ(a.click, 2);
}

// ---------------------------------------------------------------- input fields

class InputFieldTest : public UiInputTest {
protected:
    // Plain pointers to components of objects created through the engine; SetUp fills them before
    // each test.
    InputField* field = nullptr;
    Text* view = nullptr;
    std::vector<std::string> submitted;
    int changes = 0;

    void SetUp() override {
        SceneObject& o = engine.create("field");
        auto& r = o.add<UiRect>();
        r.size = {400, 60};  // centred: x 440..840, y 330..390
        field = &o.add<InputField>();
        SceneObject& t = engine.create("text", &o);
        t.add<UiRect>();
        view = &t.add<Text>();
        // The field writes its text here, with "|" at the caret while that is shown, so tests read
        // the caret's visibility from view->text.
        field->textView = Ref<Text>(view);
        field->onSubmit = [this](const std::string& s) { submitted.push_back(s); };
        field->onChange = [this](const std::string&) { ++changes; };
    }
    // Text is queued without a target and goes to whichever field has the focus when the frame
    // runs; with none focused it is lost.
    void type(const char* utf8) {
        engine.input().queueText(utf8);
        engine.frame(kFrame);
    }
    // Press and release fall in separate frames, so each is seen on its own.
    void key(Key k) {
        engine.input().queuePress(k);
        engine.frame(kFrame);
        engine.input().queueRelease(k);
        engine.frame(kFrame);
    }
};

TEST_F(InputFieldTest, ClickFocusesAndTypingGoesInByCodePoint) {
    type("ignored");  // not focused yet
    EXPECT_EQ(field->text, "");
    EXPECT_FALSE(engine.input().wantsText());
    tap({640, 360});
    ASSERT_TRUE(field->focused());
    EXPECT_TRUE(engine.input().wantsText());
    type("Привет");
    EXPECT_EQ(field->text, "Привет");
    // The caret counts code points, not bytes: these six letters take twelve bytes in UTF-8.
    EXPECT_EQ(field->caret(), 6u);
    EXPECT_EQ(view->text, "Привет|");
    key(Key::Backspace);
    EXPECT_EQ(field->text, "Приве");
    EXPECT_EQ(field->caret(), 5u);
    key(Key::Left);
    key(Key::Left);
    EXPECT_EQ(field->caret(), 3u);
    EXPECT_EQ(view->text, "При|ве");
    // Goes in at caret 3, between "При" and "ве", and leaves the caret at 4. The three Right
    // presses then give 5, 6 and 6 again.
    type("ж");
    EXPECT_EQ(field->text, "Прижве");
    key(Key::Right);
    key(Key::Right);
    key(Key::Right);  // past the end stays at the end
    EXPECT_EQ(field->caret(), 6u);
    key(Key::Enter);
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0], "Прижве");
    // The three are the typed word, the backspace and the "ж". Caret moves, Enter and the text
    // typed before the focus do not count.
    EXPECT_EQ(changes, 3);
}

TEST_F(InputFieldTest, PressingElsewhereBlursAndHidesTheCaret) {
    tap({640, 360});
    type("ls");
    // The field covers x 440 to 840 and y 330 to 390, so this press is outside it and takes the
    // focus away.
    tap({100, 100});
    EXPECT_FALSE(field->focused());
    EXPECT_FALSE(engine.input().wantsText());
    EXPECT_EQ(view->text, "ls");
    type("more");
    EXPECT_EQ(field->text, "ls");
}

TEST_F(InputFieldTest, CaretBlinksWhenLeftAlone) {
    tap({640, 360});
    type("ab");
    EXPECT_EQ(view->text, "ab|");
    // The checks at 0.6, 1.1 and 1.55 s fit a caret that changes every half second. Each falls a
    // little after a change, so rounding in the summed frame times does not matter.
    for (int i = 0; i < 36; ++i) engine.frame(kFrame);  // 0.6 s idle
    EXPECT_EQ(view->text, "ab");
    for (int i = 0; i < 30; ++i) engine.frame(kFrame);  // 1.1 s
    EXPECT_EQ(view->text, "ab|");
    for (int i = 0; i < 27; ++i) engine.frame(kFrame);  // 1.55 s: hidden again...
    // An ASSERT because the next check proves something only if the caret is hidden at this
    // moment.
    ASSERT_EQ(view->text, "ab");
    type("c");  // ...but an edit lights it at once
    EXPECT_EQ(view->text, "abc|");
}

TEST_F(InputFieldTest, EditingRules) {
    // The limit counts code points: "abвгде" is cut to "abвг", which is four of them but six
    // bytes. No frame runs in this test, so each call must take effect at once, the text view
    // included.
    field->characterLimit = 4;
    field->focus();
    field->insert("ab\r\nвгде");  // control characters dropped, cut at the limit
    EXPECT_EQ(field->text, "abвг");
    field->moveCaret(-100);
    EXPECT_EQ(field->caret(), 0u);
    field->backspace();  // nothing before the caret
    EXPECT_EQ(field->text, "abвг");
    // From 0 to just after "в", so the backspace removes that letter and leaves the caret at 2.
    field->moveCaret(3);
    field->backspace();
    EXPECT_EQ(field->text, "abг");
    EXPECT_EQ(field->caret(), 2u);
    // Three characters are left, so the replacement character is the fourth and just fits the
    // limit.
    field->insert("\xff");  // not UTF-8: one replacement character
    EXPECT_EQ(field->text, "ab\xEF\xBF\xBDг");
    field->setText("╔══╗");
    EXPECT_EQ(field->caret(), 4u);
    EXPECT_EQ(view->text, "╔══╗|");
}

TEST_F(InputFieldTest, OneFocusedFieldAtATime) {
    SceneObject& o = engine.create("other");
    // This field has no UiRect and no text view; taking the focus and receiving text work without
    // either.
    auto& other = o.add<InputField>();
    field->focus();
    other.focus();
    EXPECT_FALSE(field->focused());
    EXPECT_TRUE(other.focused());
    type("z");
    EXPECT_EQ(other.text, "z");
    EXPECT_EQ(field->text, "");
}

TEST_F(InputFieldTest, AimedClickFocusesAndNotInteractableRefuses) {
    aimed(true, field->object());
    aimed(false, field->object());
    EXPECT_TRUE(field->focused());
    // The focus is dropped first, so the tap below would have to win it back and the refusal can
    // be seen.
    field->blur();
    field->interactable = false;
    tap({640, 360});
    EXPECT_FALSE(field->focused());
}

TEST_F(InputFieldTest, DeactivatingTheFieldTakesTheKeyboardAway) {
    tap({640, 360});
    ASSERT_TRUE(field->focused());
    field->object().setActive(false);
    // Runs the frame in which the inactive field must lose the focus without taking the letter.
    type("x");
    EXPECT_FALSE(field->focused());
    EXPECT_FALSE(engine.input().wantsText());
    EXPECT_EQ(field->text, "");
}

// ---------------------------------------------------------------- the keys on a screen

class UiKeys : public UiInputTest {
protected:
    // A panel of 600x400 at (100, 100) with three buttons in a row and one under them.
    void SetUp() override {
        SceneObject& p = engine.create("panel");
        auto& r = p.add<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {100, 100};
        r.size = {600, 400};
        p.add<Image>();
        panel = &p;
        // Positions are relative to the panel. On screen the row starts at x 150, 350 and 550 with
        // y 350 to 450, and "under" covers x 350 to 450 and y 150 to 250, right below "middle".
        left = &button("left", 50, 250, cl, &p);
        middle = &button("middle", 250, 250, cm, &p);
        right = &button("right", 450, 250, cr, &p);
        under = &button("under", 250, 50, cu, &p);
        group = &p.add<UiGroup>();
        // The main button answers Space, and Enter while no focus is shown; the back button
        // answers Escape.
        group->main = middle;
        group->back = right;
    }
    void key(Key k) {
        engine.input().queuePress(k);
        engine.frame(kFrame);
        engine.input().queueRelease(k);
        engine.frame(kFrame);
    }
    // Null while no focus is shown.
    SceneObject* focus() { return engine.input().uiFocus(); }

    SceneObject* panel = nullptr;
    UiGroup* group = nullptr;
    Button *left = nullptr, *middle = nullptr, *right = nullptr, *under = nullptr;
    // Fixture members rather than locals of SetUp, because the callbacks keep references to them
    // throughout the test.
    Counts cl, cm, cr, cu;
};

TEST_F(UiKeys, TheOneButtonAndEscapeDoThePanelsActionsAndTheGameHearsNeither) {
    bool heardDown = false, heardUp = false;
    // Records whether game code sees the keys. The flags only ever turn true, since key() runs two
    // frames and a later one must not wipe out what an earlier one heard.
    struct Listener final : Behaviour {
        bool* down;
        bool* up;
        void update() override {
            *down = *down || engine().input().keyDown(Key::Space) || engine().input().keyDown(Key::Escape);
            *up = *up || engine().input().keyUp(Key::Space) || engine().input().keyUp(Key::Escape);
        }
    };
    SceneObject& game = engine.create("game");
    Listener& l = game.add<Listener>();
    l.down = &heardDown;
    l.up = &heardUp;
    key(Key::Space);
    EXPECT_EQ(cm.click, 1);
    key(Key::Escape);
    EXPECT_EQ(cr.click, 1);
    key(Key::Enter);
    EXPECT_EQ(cm.click, 2) << "Enter without a focus is the main action too";
    EXPECT_FALSE(heardDown);
    EXPECT_FALSE(heardUp) << "nor the release of a press the panel took";

    // Without a panel up the keys are the game's.
    panel->setActive(false);
    // Also proves that the listener works, without which the two false results above would mean
    // nothing.
    key(Key::Space);
    EXPECT_TRUE(heardDown);
    EXPECT_TRUE(heardUp);
}

TEST_F(UiKeys, ArrowsMoveAVisibleFocusThatTheButtonsClick) {
    EXPECT_EQ(focus(), nullptr);
    key(Key::Down);
    EXPECT_EQ(focus(), &middle->object()) << "the first arrow shows the focus on the main action";
    key(Key::Left);
    EXPECT_EQ(focus(), &left->object());
    key(Key::Left);
    EXPECT_EQ(focus(), &left->object()) << "nothing further left";
    key(Key::Right);
    // Two steps, through "middle" to "right".
    key(Key::Right);
    EXPECT_EQ(focus(), &right->object());
    // "under" is 200 to the left as well as below; a button need not be straight below to be
    // reached.
    key(Key::Down);
    EXPECT_EQ(focus(), &under->object()) << "down goes to the nearest below";
    key(Key::Enter);
    EXPECT_EQ(cu.click, 1);
    key(Key::Space);
    EXPECT_EQ(cu.click, 2) << "the one button clicks the focus once it is shown";
    // "middle" is straight above "under" and would be the natural choice for Up.
    middle->interactable = false;
    key(Key::Up);
    EXPECT_NE(focus(), &middle->object()) << "a button that cannot be used is passed by";
    tap({50, 50});
    EXPECT_EQ(focus(), nullptr) << "the pointer hides the ring";
}

TEST_F(UiKeys, APanelHeldBackTakesNothingAndATapOnItsEmptyAreaIsTheOneButton) {
    group->takesInput = false;
    key(Key::Space);
    // Inside "middle", which covers 350 to 450 on both axes, so a held-back panel stops the
    // pointer as well as the keys.
    tap({400, 400});  // on the middle button
    EXPECT_EQ(cm.click, 0);
    group->takesInput = true;
    // The panel's own image takes this tap, and the group turns it into a click on main.
    tap({150, 150});  // on the panel, beside every button
    EXPECT_EQ(cm.click, 1);
    EXPECT_EQ(cl.click + cr.click + cu.click, 0);
}

TEST_F(UiKeys, AScreenPlayedOnAFullScreenButtonKeepsItsKeysForTheGame) {
    // Takes the group and its four buttons out of play, leaving only the two buttons made below.
    panel->setActive(false);
    Counts ct;
    Button& tapArea = button("tap", 0, 0, ct);
    // Replaces the default size so that the button fills the whole 1280x720 screen.
    tapArea.object().get<UiRect>()->size = {1280, 720};
    Counts cp;
    Button& pause = button("pause", 1100, 600, cp);
    // The full-screen button has an onPress callback, which marks the screen as one being played:
    // arrows show no focus and Space clicks nothing, though "pause" is there to be chosen.
    key(Key::Down);
    EXPECT_EQ(focus(), nullptr);
    key(Key::Space);
    EXPECT_EQ(cp.click + ct.click, 0);

    // A full-screen backdrop that only takes clicks (a menu's) does not make a play surface.
    tapArea.onPress.clear();
    key(Key::Down);
    EXPECT_EQ(focus(), &pause.object());
}

}  // namespace
}  // namespace af
