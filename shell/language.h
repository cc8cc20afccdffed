#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/render/components.h"

namespace af {

class Engine;
class progress;
struct TextPair;

// True when the stored language is English by the test most texts use (anything but
// "ENG" is Russian, an absent key included).
bool englishInForce();
// True when the stored language is Russian by the test of the authored texts (only
// "Standard" is Russian).
bool russianInForce();

// The form of a two-language text that shows: Russian only for "Standard", as for the
// authored texts of `localizator`.
const std::string& inForce(const TextPair& text);
// Rewrites every two-language text of the loaded scenes, shown or not, to the language in
// force; a text that a behaviour has rewritten since (neither form) is left alone.
void showLanguage(Engine& e);

// Two buttons' worth of language choice.
class LANG final : public Behaviour {
public:
    const std::string ENG = "ENG";
    const std::string RUS = "Standard";

    void LANG_ENG();
    void LANG_RUS();
};

// A button that toggles the language; its label names the language in force.
class language_switch final : public Behaviour {
public:
    std::string eng = "ENGLISH";
    std::string rus = "RUSSIAN";
    Ref<Text> textcomponent;

    void start() override;
    void OnClick();
};

// An authored text and its Russian form, picked when the text is created.
class localizator final : public Behaviour {
public:
    std::string Russian;
    Ref<Text> textComponent;

    void awake() override;
};

// A prompt that flashes, half a second on and half off, in the language in force.
class blinking final : public Behaviour {
public:
    Ref<Text> flashingText;
    std::string ENG, RUS;
    std::string a;

    void start() override;
    void update() override;

private:
    Routine BlinkText();
};

// The installer's language buttons: pressing the language in force counts down, and the
// press that reaches 0 starts the installation and brings up the error box.
class esster_otherLang final : public Behaviour {
public:
    Ref<SceneObject> errorBox;
    Ref<progress> Main;
    Ref<Animator> ToastAnim;
    Ref<Text> Toaster;
    Ref<Text> console;
    int ClickCount = 3;

    static constexpr const char* kEnglishInstalled = "\n English has been successfully installed! ";
    static constexpr const char* kRussianInstalled = "\n Русский был успешно установлен! ";
    static constexpr const char* kOneMore = "\n ";
    static constexpr const char* kErrorLine =
        "\n \u255C\u250C\u2563\u253C\u2591\u255B\u2560\u2593\u2588\u2580\u2558\u256A\u255B\u2563-_LANG_OTHER!";

    static constexpr const char* kToastState = "Toaster_fading";

    void SetEnglish();
    void SetRussian();
    void ErrorAdd();

private:
    void choose(const char* value, const char* installedMessage);
};

}  // namespace af
