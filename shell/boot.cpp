#include "shell/boot.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "shell/resume.h"
#include "state/keys.h"
#include "terminal/settings.h"

namespace af {

namespace {

// Kept as strings so that playing them every frame copies nothing.
const std::string kFadeIn = progress::kFadeIn;
const std::string kTurnOn = progress::kTurnOn;
const std::string kTurnOff = progress::kTurnOff;

void play(const Ref<Animator>& a, const std::string& state) {
    if (Animator* an = a.get()) an->play(state);
}

void activate(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get()) s->setActive(on);
}

Ref<Animator> animatorOf(const Ref<SceneObject>& o) {
    SceneObject* s = o.get();
    return s ? Ref<Animator>(s->get<Animator>()) : Ref<Animator>();
}

bool installed() { return prefs().get(keys::kLoaded) == 1; }

// Seconds from now until `at` seconds after `begin`, on the game clock.
float left(double begin, double at) { return static_cast<float>(begin + at - Engine::current().time().time); }

}  // namespace

const std::vector<std::string>& progress::installLines() {
    static const std::vector<std::string> lines = {
        "\n Download started.",
        "\n Downloading Graphics Core...",
        "\n Installing Graphics Core...",
        "\n Downloading Audio System...",
        "\n Installing Audio System...",
        "\n Loading Scripts...",
        // The scripts "fail" to load: a line of noise.
        "\n \u256A\u2584\u2514\u255A\u2560\u255A\u256A vodOZUV...",
        "\n Connecting...",
    };
    return lines;
}

void progress::awake() {
    WhiteScreen = animatorOf(WhiteScreenObj);
    BlackScreen = animatorOf(BlackScreenObj);
    Loading = animatorOf(LoadingObj);
}

void progress::update() {
    if (!installed()) return;
    // Restarted every frame on purpose: the indicator stays at its first moment.
    play(Loading, kFadeIn);
    activate(WhiteScreenObj, true);
    for (const auto& m : Mains) activate(m, false);
}

void progress::StartLoading() {
    play(Loading, kFadeIn);
    startRoutine(Starting());
    activate(WhiteScreenObj, true);
    activate(BlackScreenObj, true);
}

void progress::LoadingInSystem() { startRoutine(LoadingGame()); }

void progress::say(const std::string& line) {
    if (Text* t = Console.get()) t->text = line;
}

Routine progress::Starting() {
    const auto& line = installLines();
    // Each step is due a fixed time after the call, so frame lengths never add up.
    const double begin = time().time;

    prefs().set(keys::moduleKey(0), 1);
    say(line[0]);
    co_await waitSeconds{left(begin, 0.5)};
    say(line[1]);
    co_await waitSeconds{left(begin, 1.5)};
    say(line[2]);
    co_await waitSeconds{left(begin, 2.0)};
    play(BlackScreen, kTurnOn);
    co_await waitSeconds{left(begin, 2.2)};
    GraphicsScript::Refresh("2");
    prefs().set(keys::kFpsLock, 999);
    ScreenDrop();
    play(BlackScreen, kTurnOff);
    say(line[3]);
    co_await waitSeconds{left(begin, 2.5)};
    say(line[4]);
    co_await waitSeconds{left(begin, 3.5)};
    prefs().set(keys::kMusicVolume, 1.0f);
    prefs().set(keys::kSoundVolume, 1.0f);
    say(line[5]);
    co_await waitSeconds{left(begin, 4.5)};
    say(line[6]);
    co_await waitSeconds{left(begin, 6.5)};
    say(line[7]);
    activate(Flowchart0, true);
    prefs().set(keys::kLoaded, 1);
    prefs().set(keys::kSavedLevel, "arc_TEMP0");
}

void progress::ScreenDrop() {
    for (const auto& b : Buttoms) play(b, kTurnOn);
    activate(BackendConsole, false);
    if (SceneObject* t = LangText.get()) {
        // A UI object is placed by its rectangle, as position tracks place it.
        if (UiRect* r = t->get<UiRect>()) r->anchoredPosition = {200, -6};
        else t->setLocalPosition({200, -6, 0});
    }
}

Routine progress::LoadingGame() {
    if (loadState != 0 || !installed()) co_return;
    loadState = 1;
    say(installLines().back());
    co_await waitSeconds{2};
    play(WhiteScreen, kTurnOn);
    const std::string scene =
        resume::sceneOr(engine(), prefs().get(keys::kSavedLevel), resume::fallbackScene(), keys::kSavedLevel);
    auto op = engine().loadSceneAsync(scene);
    if (!op) co_return;  // not even the fallback exists (a test's engine): the screen stays
    co_await waitFor(op);
}

}  // namespace af
