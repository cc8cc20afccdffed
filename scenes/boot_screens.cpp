/*
 * Builds the two boot screens: the installer with its language choice, error box and story, and
 * the plain loading screen. Both go through bootScreen, which makes the canvas, console, loading
 * bar and overlays, wires them into a `progress` component and returns pointers so that the caller
 * can finish the wiring. The clips made in the first half find their targets by child name, so the
 * names in a clip and in the scene have to agree. The callbacks written out here run after the
 * builder has returned, so they hold a Ref or the engine, not the builder's locals.
 */
#include "scenes/boot_screens.h"

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "scenes/anim_kit.h"
#include "scenes/kit.h"
#include "scenes/palette.h"
#include "scenes/screen_kit.h"
#include "shell/boot.h"
#include "shell/language.h"
#include "shell/one_button.h"
#include "shell/scene_flow.h"
#include "shell/time_scale.h"

namespace af {

namespace {

namespace ui = kit::ui;

constexpr Color kBlack{0, 0, 0, 1};
// Scene index handed to the `sceneman` on ToTutorial when the story ends; it has to follow any
// change in the scene order.
constexpr int kTutorialIndex = 4;
constexpr float kStoryLineGap = 1.6f;
constexpr float kStoryLineStart = 0.6f;  // the first line's
constexpr float kStoryLineFade = 0.5f;

// Makes a clip with a single track on colour alpha. The path names a child; the overlays pass an
// empty one because the image that carries the animator is itself the target.
AnimClip alpha(const char* path, std::vector<Keyframe> keys, float duration) {
    AnimClip c = anim::clip(duration, false);
    c.tracks.push_back(anim::track(path, AnimProperty::ColorA, std::move(keys)));
    return c;
}

// The black overlay: a flash when shown, a blackout for the screen drop, a fade back.
kit::Animator blackStates() {
    static const kit::Clip flash = kit::share(alpha("", {{0, 1}, {0.25f, 0}}, 0.25f));
    // Full black is reached after 0.05 s, but the clip lasts 0.2 s, which leaves 0.15 s of black
    // before the state ends.
    static const kit::Clip on = kit::share(alpha("", {{0, 0}, {0.05f, 1}}, 0.2f));
    static const kit::Clip off = kit::share(alpha("", {{0, 1}, {0.3f, 0}}, 0.3f));
    // On real time: the flash plays out while the error box holds the clock.
    return {.states = {{"flash", flash}, {progress::kTurnOn, on}, {progress::kTurnOff, off}},
            .defaultState = "flash", .unscaledTime = true};
}

// The white overlay: a flash when shown, and the fade to white before a scene opens.
kit::Animator whiteStates(std::function<void()> onTurnOn = {}) {
    static const kit::Clip flash = kit::share(alpha("", {{0, 0.85f}, {0.6f, 0}}, 0.6f));
    static const kit::Clip on = kit::share(alpha("", {{0, 0}, {1.2f, 1}}, 1.2f));
    // The static clip is shared by all calls, while the callback belongs to one scene. With a
    // callback the clip is therefore copied, and the event goes on the copy; without one the
    // shared clip is used as it is.
    kit::Clip turnOn = on;
    if (onTurnOn) {
        AnimClip c = *on;
        // The event sits at time 0, so the callback runs as the 1.2 s fade begins, not once the
        // screen is white.
        c.events.push_back({0, std::move(onTurnOn)});
        turnOn = kit::share(std::move(c));
    }
    return {.states = {{"flash", flash}, {progress::kTurnOn, turnOn}}, .defaultState = "flash", .unscaledTime = true};
}

// The loading bar appears and fills over the installation's 6.5 s. Restarted every frame
// once installed, it stays at its first, invisible moment.
kit::Animator loadingStates() {
    // Built once and then shared by both boot screens. "Back" and "Fill" are the names of the
    // bar's two images in bootScreen; renaming one there would leave its track without a target.
    static const kit::Clip fade = [] {
        AnimClip c = anim::clip(6.5f, false);
        c.tracks.push_back(anim::track("Back", AnimProperty::ColorA, {{0, 0}, {0.3f, 0.6f}}));
        c.tracks.push_back(anim::track("Fill", AnimProperty::ColorA, {{0, 0}, {0.3f, 1}}));
        // Growing ScaleX from 0 to 1 fills the bar only because bootScreen moves the pivot of
        // "Fill" to its left edge; with a centred pivot it would spread both ways.
        c.tracks.push_back(anim::track("Fill", AnimProperty::ScaleX, {{0, 0}, {6.5f, 1}}));
        return kit::share(std::move(c));
    }();
    return {.states = {{progress::kFadeIn, fade}}};
}

// A language button lights up at the screen drop.
kit::Animator buttonStates() {
    static const kit::Clip on = [] {
        AnimClip c = anim::clip(0.5f, false);
        // The button starts 15% too large in the award colour and settles to its normal size and
        // colour in half a second, so the clip ends on the look the button should keep.
        anim::scaleXY(c, "", {{0, 1.15f}, {0.5f, 1}});
        anim::fadeColor(c, "", palette::kAward, palette::kButton, 0.5f);
        return kit::share(std::move(c));
    }();
    return {.states = {{progress::kTurnOn, on}}};
}

// The toast holds for 0.7 s and fades by 1.2 s. Backing and text need a track each, since the text
// is a child with its own colour; both are created with alpha 0 and so stay invisible until the
// state is played.
kit::Animator toastStates() {
    static const kit::Clip fading = [] {
        AnimClip c = anim::clip(1.2f, false);
        c.tracks.push_back(anim::track("", AnimProperty::ColorA, {{0, 0.95f}, {0.7f, 0.95f}, {1.2f, 0}}));
        c.tracks.push_back(anim::track("Toaster", AnimProperty::ColorA, {{0, 1}, {0.7f, 1}, {1.2f, 0}}));
        return kit::share(std::move(c));
    }();
    return {.states = {{esster_otherLang::kToastState, fading}}};
}

// Shown from `at` on: a key just before it keeps the switch from happening halfway.
AnimTrack showFrom(std::string path, float at) {
    // For `at` = 2.2 the keys are 0 at 0 s, 0 at 2.199 s and 1 at 2.2 s. `at` has to be above
    // 0.001, or the middle key would not come after the first.
    return anim::track(std::move(path), AnimProperty::Active, {{0, 0}, {at - 0.001f, 0}, {at, 1}});
}

// A few lines that tell the player where they are, then the tutorial.
float storyEnd(int lines) { return kStoryLineGap * static_cast<float>(lines) + 1.5f; }

// Builds the story's timeline from the number of lines. Five lines start at 0.6, 2.2, 3.8, 5.4 and
// 7.0 s, and the end is 1.6 * 5 + 1.5 = 9.5 s, two seconds after the last line is fully lit.
kit::Animator storyStates(int lines) {
    const float end = storyEnd(lines);
    AnimClip c = anim::clip(end, false);
    for (int i = 0; i < lines; ++i) {
        // Numbered from 1, exactly as buildInstaller names the text children.
        const std::string path = "Line" + std::to_string(i + 1);
        const float at = kStoryLineStart + kStoryLineGap * static_cast<float>(i);
        c.tracks.push_back(showFrom(path, at));
        // The alpha track starts at the same moment as the switch to active, so a line appears
        // transparent and fades in.
        c.tracks.push_back(anim::track(path, AnimProperty::ColorA, {{at, 0}, {at + kStoryLineFade, 1}}));
    }
    // Switching this node on is what leaves the story: it carries the `sceneman` that points at
    // the tutorial.
    c.tracks.push_back(showFrom("ToTutorial", end));
    return {.states = {{"story", kit::share(std::move(c))}}, .defaultState = "story"};
}

// Made on the first call and returned by reference afterwards. The size of this list sets the
// clip's length, the number of text objects and the stops, so a line can be added or removed here
// alone as long as the column still fits the screen.
const std::vector<TextPair>& storyLines() {
    static const std::vector<TextPair> lines = {
        tr("Installation complete. Welcome to ZIKU ARKADE.", "Установка завершена. Добро пожаловать в ZIKU ARKADE."),
        tr("You are a probe in the corridors of an old machine.",
           "Ты — зонд в коридорах старой машины."),
        tr("One button. Every press flips your course.", "Одна кнопка. Каждое нажатие меняет курс."),
        tr("Six files were lost in there. Bring them back.", "Там потеряны шесть файлов. Верни их."),
        tr("First, a short test run.", "Сначала — короткий тестовый полёт."),
    };
    return lines;
}

// What both boot screens share: the console line, the loading bar, the overlays, and the
// step that starts connecting as soon as the screen is up (it waits for the installation).
struct BootScreen {
    // Neither pointer owns its object. They are meant for the builder that has just called
    // bootScreen; anything kept for later takes a Ref.
    SceneObject* canvas;
    progress* boot;
};

// Creates the shared objects in the order the wiring needs them, with the `progress` component
// last because it is given pointers to the others. `onWhite` may be empty; otherwise it is moved
// into the white overlay's turn-on clip.
BootScreen bootScreen(kit::Scope& s, std::function<void()> onWhite) {
    screen::camera(s);
    SceneObject& canvas = screen::canvas(s, {0.01f, 0.012f, 0.03f, 1});

    Text& console = s.add(ui::Text{.name = "BootConsole", .at = {0, -215}, .box = {1100, 90}, .text = same(""),
                                   .fontSize = 30, .color = palette::kText, .align = TextAlign::Left},
                          &canvas);
    UiRect& bar = s.add(ui::Rect{.name = "LoadingBar", .at = {0, -285}, .box = {700, 10},
                                 .animator = loadingStates(),
                                 .children = {ui::Image{.name = "Back", .anchor = ui::Anchor::Stretch,
                                                        .color = {0.2f, 0.25f, 0.4f, 0}, .raycast = false},
                                              ui::Image{.name = "Fill", .anchor = ui::Anchor::Stretch,
                                                        .color = {0.55f, 0.95f, 1, 0}, .raycast = false}}},
                        &canvas);
    // The bar's children come from a nested description that returns no reference to them, so the
    // fill is looked up by name.
    for (SceneObject* c : bar.object().children())
        if (c->name() == "Fill") c->get<UiRect>()->pivot = {0, 0.5f};  // fills from the left
    // The overlays start inactive and their default state is the flash, so activating one is
    // enough to play it. Orders 90 and 91 place white above black; the installer puts its story at
    // 95 and its error box at 100, above both. With raycast off they don't take clicks from what
    // lies below.
    SceneObject& black = s.add(ui::Image{.name = "BlackScreen", .anchor = ui::Anchor::Stretch, .order = 90,
                                         .color = kBlack, .raycast = false, .active = false,
                                         .animator = blackStates()},
                               &canvas)
                             .object();
    SceneObject& white = s.add(ui::Image{.name = "WhiteScreen", .anchor = ui::Anchor::Stretch, .order = 91,
                                         .color = {1, 1, 1, 0}, .raycast = false, .active = false,
                                         .animator = whiteStates(std::move(onWhite))},
                               &canvas)
                             .object();

    SceneObject& host = s.add(kit::Node{.name = "Boot"});
    progress& p = host.add<progress>();
    p.Console = &console;
    p.LoadingObj = &bar.object();
    p.BlackScreenObj = &black;
    p.WhiteScreenObj = &white;

    // Connecting starts by itself: the call does nothing until the game is installed.
    Ref<progress> ref(&p);
    // The clip has no tracks and exists for its event alone. As the default state of the
    // Connector's animator it starts with the scene, and the event at time 0 makes the call.
    AnimClip connect = anim::clip(0.1f, false);
    // The Ref is captured by value and checked, because the event runs long after this function's
    // references are out of scope.
    connect.events.push_back({0, [ref] {
                                  if (progress* b = ref.get()) b->LoadingInSystem();
                              }});
    s.add(kit::Animator{.states = {{"connect", kit::share(std::move(connect))}}, .defaultState = "connect"},
          s.add(kit::Node{.name = "Connector"}));
    // Pointers to what the caller still has to work with: the canvas to add its own parts to, and
    // the component whose remaining fields it fills.
    return {&canvas, &p};
}

}  // namespace

// Lays out the installer and joins it to the shared boot screen. The resume component has to exist
// before bootScreen is called, because the white overlay's callback refers to it; the fields of
// `progress` are filled near the end, when the objects they point to have been made.
void buildInstaller(Engine& e) {
    kit::Scope s(e);
    screen::recordLaunchScene(s.add(kit::Node{.name = "LaunchRecord"}), "ZIKU_ARKADE");
    // The resume point of a later launch: where the player last was, if a map or an arc
    // recorded it, opened as the white overlay comes up.
    SceneObject& resumeHost = s.add(kit::Node{.name = "ResumePoint", .active = false});
    // The component sits on an inactive host with both flags off. Its use here is the explicit
    // loading() call in the callback below, made when the fade to white starts.
    save& resume = resumeHost.add<save>();
    resume.CanSave = false;
    resume.CanLoad = false;
    Ref<save> resumeRef(&resume);
    BootScreen b = bootScreen(s, [resumeRef] {
        if (save* r = resumeRef.get()) r->loading();
    });
    SceneObject& canvas = *b.canvas;
    progress& p = *b.boot;

    // The installer's window.
    SceneObject& window = s.add(ui::Image{.name = "Window", .at = {90, 70}, .box = {820, 360},
                                          .color = {0.05f, 0.07f, 0.15f, 0.96f}},
                                &canvas)
                              .object();
    s.add(ui::Image{.name = "TitleBar", .anchor = ui::Anchor::Top, .at = {0, -28}, .box = {820, 56},
                    .color = {0.12f, 0.2f, 0.4f, 1}, .raycast = false,
                    .children = {ui::Text{.name = "WindowTitle", .anchor = ui::Anchor::Stretch, .box = {-40, 0},
                                          .text = tr("ZIKU ARKADE  -  Setup", "ZIKU ARKADE  -  Установка"),
                                          .fontSize = 28, .align = TextAlign::Right}}},
          &window);
    // At the screen drop the caption jumps up and to the right, within the window's body
    // under the title bar (it used to land on the bar, over the title's own row).
    SceneObject& body = s.add(ui::Rect{.name = "WindowBody", .anchor = ui::Anchor::Stretch, .at = {0, -28},
                                       .box = {0, -56}},
                              &window)
                            .object();
    Text& langText = s.add(ui::Text{.name = "LangText", .anchor = ui::Anchor::TopLeft, .at = {40, -24},
                                    .box = {320, 44}, .text = tr("Language:", "Язык:"), .fontSize = 30,
                                    .align = TextAlign::Left},
                           &body);
    // Moves the pivot to the top left corner, so that {40, -24} places that corner and not the
    // middle of the 320 by 44 box.
    langText.object().get<UiRect>()->pivot = {0, 1};
    Button& english = s.add(ui::Button{.name = "EnglishButton", .at = {-170, 0}, .box = {280, 84},
                                       .label = same("English"), .fontSize = 36},
                            &window);
    Button& russian = s.add(ui::Button{.name = "RussianButton", .at = {170, 0}, .box = {280, 84},
                                       .label = same("Русский"), .fontSize = 36},
                            &window);
    // No main button is set on this group, unlike the groups of the error box and the story.
    // `confirm` receives the group and both candidates instead.
    UiGroup& windowKeys = window.add<UiGroup>();
    MainByLanguage& confirm = window.add<MainByLanguage>();
    confirm.group = &windowKeys;
    confirm.english = &english;
    confirm.russian = &russian;
    // One description is added twice, which gives each button an Animator of its own over the same
    // shared clip. Both are handed to `Buttoms` below.
    kit::Animator glow = buttonStates();
    Animator& englishGlow = s.add(glow, english.object());
    Animator& russianGlow = s.add(glow, russian.object());
    s.add(ui::Text{.name = "LangHint", .at = {0, -80}, .box = {780, 40},
                   .text = tr("Press the button of your language to confirm it.",
                              "Нажми кнопку своего языка, чтобы подтвердить его."),
                   .fontSize = 22, .color = palette::kTextDim},
          &window);
    SceneObject& toast = s.add(ui::Image{.name = "Toast", .at = {0, -135}, .box = {110, 56},
                                         .color = {0.12f, 0.2f, 0.4f, 0}, .raycast = false},
                               &window)
                             .object();
    Text& toaster = s.add(ui::Text{.name = "Toaster", .anchor = ui::Anchor::Stretch, .box = {-10, 0}, .text = same(""),
                                   .fontSize = 40, .color = {1, 1, 1, 0}, .minFontSize = 10},
                          &toast);
    // The animator goes on the toast itself: its clip addresses the backing with an empty path and
    // the text as the child "Toaster".
    Animator& toastAnim = s.add(toastStates(), toast);

    // The back-end log: receives the language messages, gone at the screen drop.
    SceneObject& backend = s.add(ui::Image{.name = "BackendConsole", .anchor = ui::Anchor::TopLeft,
                                           .at = {145, -290}, .box = {250, 360}, .color = {0, 0, 0, 0.6f},
                                           .raycast = false},
                                 &canvas)
                               .object();
    Text& backendText = s.add(ui::Text{.name = "BackendText", .anchor = ui::Anchor::Stretch, .box = {-20, -16},
                                       .text = tr("setup: language?", "setup: язык?"), .fontSize = 14,
                                       .color = {0.4f, 1, 0.5f, 1}, .align = TextAlign::BottomLeft},
                              &backend);

    // The error box of the last confirming press: the clock stops until it is ignored.
    SceneObject& error = s.add(ui::Image{.name = "ErrorBox", .anchor = ui::Anchor::Stretch, .order = 100,
                                         .color = {0, 0, 0, 0.55f}, .active = false},
                               &canvas)
                             .object();
    SceneObject& errorWindow = s.add(ui::Image{.name = "ErrorWindow", .box = {680, 300},
                                               .color = {0.25f, 0.03f, 0.06f, 0.97f}},
                                     &error)
                                   .object();
    s.add(ui::Text{.name = "ErrorTitle", .at = {0, 105}, .box = {640, 50}, .text = tr("ERROR", "ОШИБКА"),
                   .fontSize = 40, .color = palette::kHostileLaser},
          &errorWindow);
    s.add(ui::Text{.name = "ErrorText", .at = {0, 20}, .box = {620, 110},
                   .text = tr("The language package LANG_OTHER\nis damaged. The installation\nmay not finish.",
                              "Языковой пакет LANG_OTHER повреждён.\nУстановка может не завершиться."),
                   .fontSize = 26},
          &errorWindow);
    Button& ignore = s.add(ui::Button{.name = "ErrorIgnore", .at = {-150, -95}, .box = {250, 70},
                                      .label = tr("Ignore", "Пропустить"), .fontSize = 30},
                           &errorWindow);
    Button& del = s.add(ui::Button{.name = "ErrorDelete", .at = {150, -95}, .box = {250, 70},
                                   .label = tr("Delete", "Удалить"), .fontSize = 30},
                        &errorWindow);
    errorBox_scr& box = error.add<errorBox_scr>();
    UiGroup& errorKeys = error.add<UiGroup>();
    // Main and back both lead to Ignore, so neither key presses Delete.
    errorKeys.main = &ignore;
    errorKeys.back = &ignore;

    // The story after the installation, over a dark veil, then the tutorial.
    const auto& lines = storyLines();
    std::vector<kit::Piece> storyChildren;
    // The lines form a column 70 apart: 150, 80, 10, -60 and -130 for the five of them. They start
    // inactive, and the timeline shows them one by one.
    for (std::size_t i = 0; i < lines.size(); ++i)
        storyChildren.push_back(ui::Text{.name = "Line" + std::to_string(i + 1),
                                         .at = {0, 150 - 70 * static_cast<float>(i)}, .box = {1100, 60},
                                         .text = lines[i], .fontSize = 32, .active = false});
    SceneObject& story = s.add(ui::Image{.name = "Story", .anchor = ui::Anchor::Stretch, .order = 95,
                                         .color = {0.01f, 0.012f, 0.03f, 0.97f}, .raycast = false,
                                         .active = false,
                                         .animator = storyStates(static_cast<int>(lines.size())),
                                         .children = std::move(storyChildren)},
                               &canvas)
                             .object();
    StoryStep& step = story.add<StoryStep>();
    step.timeline = story.get<Animator>();
    // A stop is the moment a line is fully lit: 1.1, 2.7, 4.3, 5.9 and 7.5 s. The one added after
    // the loop is the story's end at 9.5 s, where ToTutorial switches on. The sum repeats the
    // timing in storyStates, so the two have to change together.
    for (std::size_t i = 0; i < lines.size(); ++i) step.stops.push_back(kStoryLineStart + kStoryLineGap * static_cast<float>(i) + kStoryLineFade);
    step.stops.push_back(storyEnd(static_cast<int>(lines.size())));
    // The whole story is the button: a tap anywhere, or the one button, brings the next line.
    Button& storyButton = story.add<Button>();
    story.add<UiGroup>().main = &storyButton;
    storyButton.onClick.push_back(calls(step, &StoryStep::Next));
    // A first start left during the story or the tutorial resumes at the tutorial.
    screen::recordLaunchScene(s.add(kit::Node{.name = "TutorialRecord"}, &story), "Tutorial");
    // The name has to match the track in storyStates. Starting inactive leaves the target index in
    // place before the timeline switches the node on.
    SceneObject& toTutorial = s.add(kit::Node{.name = "ToTutorial", .active = false}, &story);
    toTutorial.add<sceneman>().where = kTutorialIndex;

    SceneObject& host = s.add(kit::Node{.name = "LanguageButtons"});
    esster_otherLang& lang = host.add<esster_otherLang>();
    lang.errorBox = &error;
    lang.Main = &p;
    lang.ToastAnim = &toastAnim;
    lang.Toaster = &toaster;
    lang.console = &backendText;

    // The installer's own parts, which bootScreen can't know: the window and log as `Mains`, the
    // story as `Flowchart0`, the caption and the two glow animators.
    p.Mains = {&window, &backend};
    p.Flowchart0 = &story;
    p.LangText = &langText.object();
    p.BackendConsole = &backend;
    p.Buttoms = {&englishGlow, &russianGlow};

    Ref<esster_otherLang> langRef(&lang);
    // The language is set before showLanguage runs. The engine is captured by reference and so has
    // to outlive the button; the language component is checked through its Ref.
    english.onClick.push_back([&e, langRef] {
        if (esster_otherLang* l = langRef.get()) l->SetEnglish();
        showLanguage(e);
    });
    russian.onClick.push_back([&e, langRef] {
        if (esster_otherLang* l = langRef.get()) l->SetRussian();
        showLanguage(e);
    });
    // Ignore gets two handlers, the language component's ErrorAdd ahead of the box's own
    // IgnoreButton. Delete gets a handler of the box alone.
    ignore.onClick.push_back(calls(lang, &esster_otherLang::ErrorAdd));
    ignore.onClick.push_back(calls(box, &errorBox_scr::IgnoreButton));
    del.onClick.push_back(calls(box, &errorBox_scr::DeleteButton));
}

// Passes no white callback, so the fade to white uses the shared clip without an event. Of the
// fields that the installer fills after bootScreen, this screen sets just `Mains`.
void buildLoading(Engine& e) {
    kit::Scope s(e);
    BootScreen b = bootScreen(s, {});
    // Only seen if the game was never installed: a way to the installer instead of a wait.
    SceneObject& missing = s.add(ui::Image{.name = "NotInstalled", .box = {700, 220}}, b.canvas).object();
    s.add(ui::Text{.name = "NotInstalledText", .at = {0, 40}, .box = {660, 80},
                   .text = tr("The game is not installed yet.", "Игра ещё не установлена."), .fontSize = 32},
          &missing);
    Button& install = s.add(ui::Button{.name = "InstallButton", .at = {0, -55}, .box = {300, 70},
                                       .label = tr("Install", "Установить"), .fontSize = 32},
                            &missing);
    // Index 1 is the installer's scene, the one built by buildInstaller.
    install.onClick.push_back([&e] { e.loadScene(1); });
    missing.add<UiGroup>().main = &install;
    b.boot->Mains = {&missing};
}

}  // namespace af
