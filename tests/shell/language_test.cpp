// The stored language, its readers and setters, the installer's language countdown.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "shell/boot.h"
#include "shell/glitch.h"
#include "shell/language.h"
#include "shell/tutorial_screen.h"
#include "scenes/kit.h"
#include "state/bilingual.h"
#include "state/keys.h"
#include "tests/shell/shell_fixture.h"

namespace af {
namespace {

using testing::kFrame;

// Checks how the language under keys::kLang is read, written and shown. Behaviours are built
// against a prepared store, and their texts are compared with what the stored value should select.
// The readers disagree on values other than "ENG" and "Standard", so the cases include an absent
// key and odd spellings. The later tests drive the installer's language buttons, whose presses
// change the language or count down to an installation.
class Language : public testing::ShellTest {
protected:
    // Empties the whole store first, so nullopt leaves the key absent and nothing an earlier case
    // stored, such as an installation key, remains.
    void setLang(const std::optional<std::string>& lang) {
        prefs().deleteAll();
        if (lang) prefs().set(keys::kLang, *lang);
    }
    Text& text(const std::string& name, const std::string& value = "") {
        Text& t = object(name).add<Text>();
        t.text = value;
        return t;
    }
};

// The two tests readers use: anything but "ENG" is Russian for most; only "Standard" is
// Russian for the authored texts and for the Russian button's countdown.
TEST_F(Language, EachReaderAppliesItsOwnTest) {
    struct Case {
        std::optional<std::string> lang;
        bool englishGroup;     // language_switch, blinking, GlitchText, TutorialGameplay
        bool localizedRussian; // localizator
        // 3 means the press had to change the language and so reset the count. 2 means Russian was
        // already in force and the press counted down.
        int russianCountAfterOnePress;
    };
    const Case cases[] = {
        {std::nullopt, false, false, 3},
        {"ENG", true, false, 3},
        {"Standard", false, true, 2},
        {"eng", false, false, 3},
        {"standard", false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.value_or("(absent)"));
        setLang(c.lang);
        // The flag is shared by all instances and outlasts a scene. Left set, it would make this
        // case's GlitchText take itself for a second one and remove itself.
        GlitchText::isCreated = false;
        // Drops the previous case's objects, so only readers built under the current language
        // remain.
        engine.loadScene("A11_end");

        Text& label = text("Switch");
        language_switch& sw = make<language_switch>(label.object());
        Text& authored = text("Authored", "PLAY");
        // The Russian text is filled in before the localizator wakes, because that is when it
        // chooses what to show.
        make<localizator>(authored.object(), [](localizator& l) { l.Russian = "ИГРАТЬ"; });
        Text& prompt = text("Prompt");
        blinking& blink = make<blinking>("Blink", [&](blinking& b) {
            b.flashingText = &prompt;
            b.ENG = "TAP";
            b.RUS = "ЖМИ";
        });
        TutorialGameplay& tut = make<TutorialGameplay>("Tutorial", [](TutorialGameplay& t) {
            t.eng = {"e"};
            t.rus = {"r"};
        });
        frames(1);

        EXPECT_EQ(label.text, c.englishGroup ? "ENGLISH" : "RUSSIAN");
        EXPECT_EQ(sw.textcomponent.get(), &label);
        EXPECT_EQ(authored.text, c.localizedRussian ? "ИГРАТЬ" : "PLAY");
        EXPECT_EQ(blink.a, c.englishGroup ? "TAP" : "ЖМИ");
        // The tutorial keeps one of its two lists, so a single element shows which was taken.
        EXPECT_EQ(tut.texts, (std::vector<std::string>{c.englishGroup ? "e" : "r"}));
        // Last: it survives the scene and rewrites every text.
        GlitchText& glitch = make<GlitchText>("Glitch");
        EXPECT_EQ(glitch.toText, c.englishGroup ? "sorry" : "прости");
        // It would survive the next scene load and overwrite the texts of the following case.
        engine.destroy(glitch.object());

        esster_otherLang& ru = make<esster_otherLang>("Russian");
        ru.SetRussian();
        EXPECT_EQ(ru.ClickCount, c.russianCountAfterOnePress);
        // Whichever way the count went, a press on the Russian button leaves "Standard" stored.
        EXPECT_EQ(prefs().get(keys::kLang), "Standard");
    }
}

TEST_F(Language, ButtonsWriteTheLanguageAndEveryReaderFollows) {
    setLang("ENG");
    LANG& l = make<LANG>("Lang");
    // These two fields hold the exact strings the buttons store, so the readers' comparisons
    // depend on them.
    EXPECT_EQ(l.ENG, "ENG");
    EXPECT_EQ(l.RUS, "Standard");
    l.LANG_RUS();
    EXPECT_EQ(prefs().get(keys::kLang), "Standard");
    Text& authored = text("Authored", "PLAY");
    // Created after the press and checked without a frame: the localizator reads the store as it
    // wakes, so it already finds Russian.
    make<localizator>(authored.object(), [](localizator& loc) { loc.Russian = "ИГРАТЬ"; });
    EXPECT_EQ(authored.text, "ИГРАТЬ");
    EXPECT_FALSE(englishInForce());
    EXPECT_TRUE(russianInForce());
    l.LANG_ENG();
    EXPECT_EQ(prefs().get(keys::kLang), "ENG");
}

// Only "ENG" switches to Russian. An absent key and an unknown value both go to English, which
// matches the label's own reading of them as Russian. The label is rewritten within the click.
TEST_F(Language, TheSwitchTogglesAndItsLabelNamesTheLanguageInForce) {
    struct Case {
        std::optional<std::string> before;
        const char* after;
        const char* label;
    };
    const Case cases[] = {{std::nullopt, "ENG", "English!"}, {"ENG", "Standard", "Russian!"},
                          {"Standard", "ENG", "English!"}, {"other", "ENG", "English!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.value_or("(absent)"));
        setLang(c.before);
        Text& label = text("Switch");
        language_switch& sw = make<language_switch>(label.object(), [](language_switch& s) {
            s.eng = "English!";
            s.rus = "Russian!";
        });
        // Lets the switch start before it is pressed, as it would have on screen.
        frames(1);
        sw.OnClick();
        EXPECT_EQ(prefs().get(keys::kLang), c.after);
        EXPECT_EQ(label.text, c.label);
    }
}

// The text changes at frames 30, 60 and 90, and the checks stand at 28, 31, 58, 62, 88 and 92.
// That leaves a margin for the frame on which the summed clock crosses each half second.
TEST_F(Language, ABlinkingPromptShowsHalfOfEverySecondInTheLanguageInForce) {
    setLang("ENG");
    Text& prompt = text("Prompt", "authored");
    make<blinking>("Blink", [&](blinking& b) {
        b.flashingText = &prompt;
        b.ENG = "TAP";
        b.RUS = "ЖМИ";
    });
    // Started before the first frame's clock moves: shown from 0.5 s (frame 30) for half a second.
    frames(1);
    EXPECT_EQ(prompt.text, "");
    frames(27);  // frame 28
    EXPECT_EQ(prompt.text, "");
    frames(3);  // frame 31
    EXPECT_EQ(prompt.text, "TAP");
    prefs().set(keys::kLang, "Standard");  // shows at the next showing, not now
    frames(27);  // frame 58
    EXPECT_EQ(prompt.text, "TAP");
    frames(4);  // frame 62
    EXPECT_EQ(prompt.text, "");
    frames(26);  // frame 88
    EXPECT_EQ(prompt.text, "");
    frames(4);  // frame 92
    EXPECT_EQ(prompt.text, "ЖМИ");
}

// The scenes' own two-language texts: built in the language in force, rewritten on screen
// when a language button asks, unless a behaviour has written something else since.
TEST_F(Language, TwoLanguageTextsFollowTheLanguageInForce) {
    struct Case {
        std::optional<std::string> lang;
        bool russian;
    };
    // An absent key counts as English here, while language_switch reads it as Russian. Only the
    // exact value "Standard" selects the Russian half.
    const Case cases[] = {{std::nullopt, false}, {"ENG", false}, {"Standard", true}, {"eng", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.value_or("(absent)"));
        setLang(c.lang);
        const TextPair pair = tr("PLAY", "ИГРАТЬ");
        EXPECT_EQ(inForce(pair), c.russian ? "ИГРАТЬ" : "PLAY");
    }

    setLang("Standard");
    Text* built = nullptr;
    engine.build([&] {
        kit::Scope s(engine);
        built = &s.add(kit::ui::Text{.name = "Built", .text = tr("PLAY", "ИГРАТЬ")}, nullptr);
    });
    EXPECT_EQ(built->text, "ИГРАТЬ") << "a scene's text is built in the language in force";

    setLang("ENG");
    // The shown string is passed apart from the pair, so a text can be set up as if a behaviour
    // had already replaced it.
    auto paired = [&](const char* name, const std::string& shown, bool active) -> Text& {
        Text& t = text(name, shown);
        t.object().add<Bilingual>().text = tr("PLAY", "ИГРАТЬ");
        t.object().setActive(active);
        return t;
    };
    Text& visible = paired("Visible", "PLAY", true);
    Text& hidden = paired("Hidden", "PLAY", false);
    Text& rewritten = paired("Rewritten", "SCORE 12", true);
    Text& plain = text("Plain", "PLAY");
    prefs().set(keys::kLang, "Standard");
    // Storing the language changes nothing on screen by itself; this call does the rewriting, on
    // inactive objects too.
    showLanguage(engine);
    EXPECT_EQ(visible.text, "ИГРАТЬ");
    EXPECT_EQ(hidden.text, "ИГРАТЬ");
    // "SCORE 12" is neither half of the pair, which marks it as written by someone else and keeps
    // it.
    EXPECT_EQ(rewritten.text, "SCORE 12");
    // Without a Bilingual beside it, a text is left alone even when its words match a known pair.
    EXPECT_EQ(plain.text, "PLAY");
    prefs().set(keys::kLang, "ENG");
    // The way back matters as well: the texts now show the Russian half and must still be
    // recognised as the pair's own.
    showLanguage(engine);
    EXPECT_EQ(visible.text, "PLAY");
    EXPECT_EQ(hidden.text, "PLAY");
}

// ---------------------------------------------------------------- the installer's countdown

class Countdown : public Language {
protected:
    // Builds the language buttons with what they report to: a hidden error box, a toast and two
    // consoles. The boot screen gets only its Console, which is enough for the first installation
    // step, the one that runs inside the call and that these tests look for.
    esster_otherLang& buttons() {
        errorBox = &object("ErrorBox", false);
        backend = &text("BackendText");
        toast = &text("Toaster");
        toastAnim = &object("Toast").add<Animator>();
        toastAnim->addState("Toaster_fading", AnimClip{});
        bootConsole = &text("BootConsole");
        boot = &make<progress>("Boot", [&](progress& p) { p.Console = bootConsole; });
        return make<esster_otherLang>("Buttons", [&](esster_otherLang& e) {
            e.errorBox = errorBox;
            e.Main = boot;
            e.ToastAnim = toastAnim;
            e.Toaster = toast;
            e.console = backend;
        });
    }
    SceneObject* errorBox = nullptr;
    Text *backend = nullptr, *toast = nullptr, *bootConsole = nullptr;
    Animator* toastAnim = nullptr;
    progress* boot = nullptr;
};

TEST_F(Countdown, PressesCountDownAndTheOneReachingZeroInstalls) {
    const std::string ru = "\n Русский был успешно установлен! ";
    const std::string en = "\n English has been successfully installed! ";
    struct Case {
        std::optional<std::string> lang;
        // One letter per press, played in order. It must be as long as appended, which is indexed
        // by the same counter.
        std::string presses;               // E and R
        std::vector<std::string> appended; // one per press
        int installsAt;                    // press number that starts the installation, 0: none
        const char* langAfter;
    };
    // The count starts at 3, and a press on the language in force lowers it by one. A press on the
    // other language stores that language, prints its message and returns the count to 3. So
    // "EERE" from "ENG" gives 2, 1, 3, 3 and never installs, while "RRRR" spends its first press
    // on the change and reaches 0 on the fourth.
    const std::vector<Case> cases = {
        {"ENG", "EEEE", {"\n 2", "\n 1", "\n 0", "\n -1"}, 3, "ENG"},
        {"ENG", "RRRR", {ru + "3", "\n 2", "\n 1", "\n 0"}, 4, "Standard"},
        {"ENG", "EER", {"\n 2", "\n 1", ru + "3"}, 0, "Standard"},
        {"ENG", "EERE", {"\n 2", "\n 1", ru + "3", en + "3"}, 0, "ENG"},
        {std::nullopt, "EEE", {en + "3", "\n 2", "\n 1"}, 0, "ENG"},
        {"ENG", "EEEEE", {"\n 2", "\n 1", "\n 0", "\n -1", "\n -2"}, 3, "ENG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses + " from " + c.lang.value_or("(absent)"));
        setLang(c.lang);
        engine.loadScene("A11_end");
        esster_otherLang& e = buttons();
        // Collects all lines so far, because this console appends, unlike the boot console, which
        // shows one line at a time.
        std::string expected;
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            SCOPED_TRACE("press " + std::to_string(i + 1));
            c.presses[i] == 'E' ? e.SetEnglish() : e.SetRussian();
            expected += c.appended[i];
            EXPECT_EQ(backend->text, expected);
            // The toast shows the bare count, below zero too, even when the console prints the
            // language message.
            EXPECT_EQ(toast->text, std::to_string(e.ClickCount));
            EXPECT_EQ(toastAnim->currentState(), "Toaster_fading");
            // True from the installing press onward: in "EEEE" the third press installs, and the
            // fourth must leave the box and the key as they are. With installsAt 0 it stays false
            // throughout.
            const bool installing = c.installsAt && static_cast<int>(i) + 1 >= c.installsAt;
            EXPECT_EQ(errorBox->activeSelf(), installing);
            EXPECT_EQ(prefs().get(keys::moduleKey(0)), installing ? 1 : 0);
            EXPECT_EQ(bootConsole->text, installing ? "\n Download started." : "");
        }
        EXPECT_EQ(prefs().get(keys::kLang), c.langAfter);
    }
}

TEST_F(Countdown, ThePressAfterZeroStartsNothingButABackAndForthInstallsAgain) {
    setLang("ENG");
    esster_otherLang& e = buttons();
    e.SetEnglish();
    e.SetEnglish();
    e.SetEnglish();
    frames(1);
    prefs().deleteAll();  // so that a second installation shows in the store
    prefs().set(keys::kLang, "ENG");
    // The fourth press takes the count from 0 to -1. The installation belongs to reaching exactly
    // zero, so the emptied store stays without its key.
    e.SetEnglish();
    EXPECT_EQ(e.ClickCount, -1);
    EXPECT_EQ(prefs().get(keys::moduleKey(0)), 0);
    // Changing the language lifts the count from -1 back to 3, and three more presses reach zero
    // again.
    e.SetRussian();
    EXPECT_EQ(e.ClickCount, 3);
    e.SetRussian();
    e.SetRussian();
    e.SetRussian();
    EXPECT_EQ(e.ClickCount, 0);
    EXPECT_EQ(prefs().get(keys::moduleKey(0)), 1) << "nothing guards a second installation";
}

TEST_F(Countdown, TheErrorLineIsTheSameInBothLanguages) {
    // The same expected line serves both languages, so the stored value must have no influence on
    // it.
    for (const char* lang : {"ENG", "Standard"}) {
        setLang(lang);
        engine.loadScene("A11_end");
        esster_otherLang& e = buttons();
        backend->text = "before";
        e.ErrorAdd();
        const std::u32string expected = U"before\n \u255C\u250C\u2563\u253C\u2591\u255B\u2560\u2593\u2588\u2580"
                                        U"\u2558\u256A\u255B\u2563-_LANG_OTHER!";
        // Compared as code points, which shows that the line is added after the existing text and
        // that its encoding is intact.
        EXPECT_EQ(toCodepoints(backend->text), expected);
        // Reporting the error is not a language press: the count keeps its starting value and the
        // error box stays hidden.
        EXPECT_EQ(e.ClickCount, 3);
        EXPECT_FALSE(errorBox->activeSelf());
    }
}

}  // namespace
}  // namespace af
