/*
 * Chooses the language, stores it under keys::kLang and puts the matching texts on screen. The
 * store is the one shared state and is read afresh at each test, but a text changes only when its
 * own code runs: blinking compares every frame, localizator picks once at creation, and
 * showLanguage rewrites the Bilingual texts on request. The two tests are not opposites: for a
 * stored value that is neither language, both are false.
 */
#include "shell/language.h"

#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "shell/boot.h"
#include "state/bilingual.h"
#include "state/keys.h"

namespace af {

bool englishInForce() { return prefs().get(keys::kLang) == keys::kEnglish; }
bool russianInForce() { return prefs().get(keys::kLang) == keys::kRussian; }

const std::string& inForce(const TextPair& text) { return text.in(russianInForce()); }

void showLanguage(Engine& e) {
    const bool russian = russianInForce();
    for (const auto& o : e.objects()) {
        if (o->destroyed()) continue;
        const Bilingual* pair = o->get<Bilingual>();
        Text* t = pair ? o->get<Text>() : nullptr;
        if (!t || (t->text != pair->text.en && t->text != pair->text.ru)) continue;
        const std::string& want = pair->text.in(russian);
        if (t->text != want) t->text = want;
    }
}

void LANG::LANG_ENG() { prefs().set(keys::kLang, ENG); }
void LANG::LANG_RUS() { prefs().set(keys::kLang, RUS); }

void language_switch::start() {
    textcomponent = object().get<Text>();
    if (Text* t = textcomponent.get()) t->text = englishInForce() ? eng : rus;
}

void language_switch::OnClick() {
    Text* t = textcomponent.get();
    if (englishInForce()) {
        prefs().set(keys::kLang, keys::kRussian);
        if (t) t->text = rus;
    } else {
        if (t) t->text = eng;
        prefs().set(keys::kLang, keys::kEnglish);
    }
}

void localizator::awake() {
    textComponent = object().get<Text>();
    // Only Russian replaces the text; otherwise the one already on the component stays.
    if (Text* t = textComponent.get())
        if (russianInForce()) t->text = Russian;
}

void blinking::start() { startRoutine(BlinkText()); }

void blinking::update() {
    // Compared first, so that a steady frame copies nothing.
    const std::string& want = englishInForce() ? ENG : RUS;
    if (a != want) a = want;
}

Routine blinking::BlinkText() {
    for (;;) {
        // The handle is resolved again after each wait, since the text may be gone by then.
        if (Text* t = flashingText.get()) t->text.clear();
        co_await waitSeconds{0.5f};
        if (Text* t = flashingText.get()) t->text = a;
        co_await waitSeconds{0.5f};
    }
}

void esster_otherLang::SetEnglish() { choose(keys::kEnglish, kEnglishInstalled); }
void esster_otherLang::SetRussian() { choose(keys::kRussian, kRussianInstalled); }

// From a count of 3 with English stored, three English presses show 2, 1 and 0, and the third
// starts the installation. A Russian press in between sets the count back to 3 without counting
// itself.
void esster_otherLang::choose(const char* value, const char* installedMessage) {
    const char* message = kOneMore;
    if (prefs().get(keys::kLang) == value) {
        --ClickCount;
    } else {
        ClickCount = 3;
        message = installedMessage;
    }
    const std::string count = std::to_string(ClickCount);
    if (Text* c = console.get()) c->text.append(message).append(count);
    if (Animator* t = ToastAnim.get()) t->play(kToastState);
    if (Text* t = Toaster.get()) t->text = count;
    prefs().set(keys::kLang, value);
    // Tested for exactly 0, so one more press of the same language gives -1 and does not start a
    // second installation.
    if (ClickCount == 0) {
        if (progress* p = Main.get()) p->StartLoading();
        if (SceneObject* box = errorBox.get()) box->setActive(true);
    }
}

void esster_otherLang::ErrorAdd() {
    if (Text* c = console.get()) c->text.append(kErrorLine);
}

}  // namespace af
