/*
 * Builds the launch screen: title, language choice, start and quit buttons, and a loading
 * indicator. The pieces are described with the kit and hung under one canvas, then given their
 * behaviour components and click handlers. LoadScene, on an object of its own, is handed the
 * indicator, the start button and the language group, and the start button calls into it. A
 * language click first changes the language and then has the screen's texts shown again. The scope
 * `s` closes at the end of the function, which is when the one reference given by path is set.
 */
#include "scenes/launch.h"

#include "platform/core/engine.h"
#include "scenes/anim_kit.h"
#include "scenes/kit.h"
#include "scenes/palette.h"
#include "scenes/screen_kit.h"
#include "shell/language.h"
#include "shell/launch.h"
#include "shell/scene_flow.h"

namespace af {

namespace {

namespace ui = kit::ui;

// The bar under "LOADING" fills over the launch screen's wait.
const kit::Clip& loadingFill() {
    // Made at the first call and kept, so each build of this screen shares one clip.
    static const kit::Clip clip = [] {
        AnimClip c = anim::clip(LoadScene::kWait, false);
        // "Bar" must stay the name of the image under LoadingIndicator. Its horizontal scale goes
        // from 0 at the start to 1 at `kWait`, so a changed wait changes the fill with it.
        c.tracks.push_back(anim::track("Bar", AnimProperty::ScaleX, {{0, 0}, {LoadScene::kWait, 1}}));
        return kit::share(std::move(c));
    }();
    return clip;
}

}  // namespace

void buildLaunch(Engine& e) {
    kit::Scope s(e);
    screen::camera(s);
    SceneObject& canvas = screen::canvas(s);

    s.add(ui::Text{.name = "Title", .at = {0, 170}, .box = {1000, 150}, .text = same("ARCFLIP"), .fontSize = 128,
                   .color = palette::kAvatar},
          &canvas);
    s.add(ui::Text{.name = "Subtitle", .at = {0, 68}, .box = {1000, 50},
                   .text = tr("one button. every press flips you.", "одна кнопка. каждое нажатие — разворот."),
                   .fontSize = 30, .color = palette::kTextDim},
          &canvas);

    // The language choice: two fixed buttons and a switch whose label names the language in force.
    UiRect& choice = s.add(ui::Rect{.name = "LangChoice", .at = {0, -45}, .box = {720, 180}}, &canvas);
    s.add(ui::Text{.name = "LangCaption", .at = {0, 65}, .box = {700, 40}, .text = tr("LANGUAGE", "ЯЗЫК"),
                   .fontSize = 26, .color = palette::kTextDim},
          &choice.object());
    Button& english = s.add(ui::Button{.name = "LangEnglish", .at = {-170, 5}, .box = {280, 70},
                                       .label = same("English"), .fontSize = 34},
                            &choice.object());
    Button& russian = s.add(ui::Button{.name = "LangRussian", .at = {170, 5}, .box = {280, 70},
                                       .label = same("Русский"), .fontSize = 34},
                            &choice.object());
    // The label is the same in both languages and so gets no Bilingual; the click handlers below
    // have to keep it up to date.
    Button& toggle = s.add(ui::Button{.name = "LanguageSwitch", .at = {0, -70}, .box = {280, 50},
                                      .label = same("ENGLISH"), .fontSize = 24, .color = palette::kPanel},
                           &choice.object());
    LANG& lang = choice.object().add<LANG>();
    // Sits on the label's object, not on the button, so the handlers below reach it through a
    // reference of its own.
    language_switch& sw = screen::labelOf(toggle).add<language_switch>();

    // Starts hidden, and the prompt below with it, being its child. LoadScene receives this object
    // further down.
    Button& start = s.add(ui::Button{.name = "StartButton", .at = {0, -210}, .box = {380, 96},
                                     .label = tr("START", "СТАРТ"), .fontSize = 48, .active = false},
                          &canvas);
    canvas.add<UiGroup>().main = &start;
    // Left empty because the wording is in the `blinking` component, one string for each language.
    Text& prompt = s.add(ui::Text{.name = "StartPrompt", .at = {0, -80}, .box = {600, 40}, .text = same(""),
                                  .fontSize = 24, .color = palette::kTextDim},
                         &start.object());
    blinking& blink = prompt.object().add<blinking>();
    blink.flashingText = &prompt;
    blink.ENG = "press START to begin";
    blink.RUS = "нажми СТАРТ, чтобы начать";

    // Hidden at first, with "fill" as the default state. The text and the bar are described inside
    // it, so no variable here refers to them.
    UiRect& loading = s.add(ui::Rect{.name = "LoadingIndicator", .at = {0, -250}, .box = {520, 60},
                                     .active = false,
                                     .animator = kit::Animator{.states = {{"fill", loadingFill()}}, .defaultState = "fill"},
                                     .children = {ui::Text{.name = "LoadingText", .at = {0, 14}, .box = {520, 34},
                                                           .text = same(""), .fontSize = 26},
                                                  ui::Image{.name = "Bar", .at = {0, -18}, .box = {420, 6},
                                                            .color = palette::kAvatar, .raycast = false}}},
                            &canvas);
    blinking& loadingBlink = loading.object().add<blinking>();
    // The text was built within the nested description, so it is found by path. The names must
    // match the canvas and the pieces above, or the reference is reported when the scope closes.
    s.ref(loadingBlink.flashingText, "Canvas/LoadingIndicator/LoadingText");
    loadingBlink.ENG = "LOADING";
    loadingBlink.RUS = "ЗАГРУЗКА";

    Button& leave = s.add(ui::Button{.name = "QuitButton", .anchor = ui::Anchor::BottomRight, .at = {-100, 50},
                                     .box = {160, 50}, .label = tr("QUIT", "ВЫХОД"), .fontSize = 24,
                                     .color = palette::kPanel},
                          &canvas);
    quit& closer = leave.object().add<quit>();
    leave.onClick.push_back(calls(closer, &quit::Quit));

    // Has no parent, so it stands beside the canvas and is not hidden with any piece of the
    // screen.
    SceneObject& host = s.add(kit::Node{.name = "Launch"});
    LoadScene& launch = host.add<LoadScene>();
    launch.loading = &loading.object();
    launch.button = &start.object();
    launch.lang = &choice.object();

    // A choice on this screen shows at once on every text of it.
    Ref<LANG> langRef(&lang);
    // The handlers outlive this function, so they hold copies of these Refs and test them at each
    // click. The engine is captured by reference and must outlive the buttons.
    Ref<language_switch> swRef(&sw);
    auto choose = [&e, langRef, swRef](bool toRussian) {
        LANG* l = langRef.get();
        // Without the LANG component there is no language to set, so the label and the texts stay
        // as they are.
        if (!l) return;
        toRussian ? l->LANG_RUS() : l->LANG_ENG();
        // The fixed buttons do not go through the switch's own OnClick, so its label is set here;
        // otherwise it would still name the previous language.
        if (language_switch* w = swRef.get())
            if (Text* t = w->textcomponent.get()) t->text = toRussian ? w->rus : w->eng;
        // Comes last, once the new language is set, since the texts are to follow that choice.
        showLanguage(e);
    };
    english.onClick.push_back([choose] { choose(false); });
    russian.onClick.push_back([choose] { choose(true); });
    // Here the component does the switching itself; the texts are shown again afterwards, as in
    // `choose`.
    toggle.onClick.push_back([&e, swRef] {
        if (language_switch* w = swRef.get()) w->OnClick();
        showLanguage(e);
    });
    start.onClick.push_back(calls(launch, &LoadScene::lessgo));
    start.onClick.push_back(calls(start.object(), &SceneObject::setActive, false));  // one start is enough
}

}  // namespace af
