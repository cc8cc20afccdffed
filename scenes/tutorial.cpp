#include "scenes/tutorial.h"

#include <string_view>

#include "platform/core/engine.h"
#include "scenes/kit.h"
#include "scenes/palette.h"
#include "scenes/run_scene.h"
#include "scenes/screen_kit.h"
#include "shell/tutorial_screen.h"

namespace af {

namespace {

namespace ui = kit::ui;

// Built objects, shown or not, by name; the run's builder owns the end panel.
SceneObject* built(Engine& e, std::string_view name) {
    for (const auto& o : e.objects())
        if (!o->destroyed() && o->name() == name) return o.get();
    return nullptr;
}

// The message for each try count: 0 before any loss, then one per lost try.
const std::vector<std::string> kEnglish = {
    "Tap, click or press Space to start. Every press flips your course.",
    "Lost one. Flip before a bomb meets you: every press turns you around.",
    "Better. Hold the button to flip harder, let go to drift.",
    "Test complete. The real corridors are waiting for you.",
};
const std::vector<std::string> kRussian = {
    "Коснись, щёлкни или нажми Пробел, чтобы начать. Каждое нажатие меняет курс.",
    "Первая потеря. Разворачивайся до встречи с бомбой: каждое нажатие поворачивает тебя.",
    "Уже лучше. Удерживай кнопку, чтобы развернуться резче, отпусти, чтобы плыть.",
    "Тест пройден. Настоящие коридоры ждут тебя.",
};

}  // namespace

void buildTutorial(Engine& e) {
    // A gentler corridor than any arc's.
    static const ArcSettings corridor{.id = "Tutorial", .buildIndex = 4,
                                      .difficulty = {.enemyHp = 0.1f, .avatarSpeed = 3.8f}};
    buildRunScene(e, corridor);

    SceneObject* gameOver = built(e, "GameOver");
    if (!gameOver) return;
    kit::Scope s(e);
    // Over the run's own end panel, so that this screen alone decides where the player goes.
    SceneObject& panel = s.add(ui::Image{.name = "TutorialPanel", .anchor = ui::Anchor::Stretch, .order = 50,
                                         .color = palette::kClear},
                               gameOver)
                             .object();
    SceneObject& dark = s.add(ui::Image{.name = "TutorialDark", .anchor = ui::Anchor::Stretch,
                                        .color = {0.02f, 0.02f, 0.06f, 1}, .raycast = false},
                              &panel)
                            .object();
    SceneObject& light = s.add(ui::Image{.name = "TutorialLight", .anchor = ui::Anchor::Stretch,
                                         .color = {0.92f, 0.95f, 1, 1}, .raycast = false, .active = false},
                               &panel)
                             .object();
    // The rule under the title: white on the dark screen, black on the light one.
    // From the second try on, a later launch no longer comes back here (the story sent it).
    screen::recordLaunchScene(s.add(kit::Node{.name = "LaunchRecord"}, &light), "ZIKU_ARKADE");
    Image& pause = s.add(ui::Image{.name = "TutorialPause", .at = {0, 125}, .box = {640, 6}, .color = {1, 1, 1, 1},
                                   .raycast = false},
                         &panel);
    // The cyan title keeps a dark band of its own: on the light screen it could not be read.
    s.add(ui::Image{.name = "TutorialTitleBand", .at = {0, 170}, .box = {640, 80}, .color = {0.02f, 0.03f, 0.1f, 0.92f},
                    .raycast = false,
                    .children = {ui::Text{.name = "TutorialTitle", .anchor = ui::Anchor::Stretch, .box = {-20, 0},
                                          .text = tr("TEST RUN", "ТЕСТОВЫЙ ПОЛЁТ"), .fontSize = 56,
                                          .color = palette::kAvatar, .minFontSize = 30}}},
          &panel);
    SceneObject& band = s.add(ui::Image{.name = "TutorialBand", .at = {0, 30}, .box = {1000, 150},
                                        .color = {0.02f, 0.03f, 0.1f, 0.92f}, .raycast = false},
                              &panel)
                            .object();
    Text& message = s.add(ui::Text{.name = "TutorialMessage", .anchor = ui::Anchor::Stretch, .box = {-40, -20},
                                   .text = same(""), .fontSize = 34},
                          &band);
    Button& next = s.add(ui::Button{.name = "TutorialContinue", .at = {0, -150}, .box = {380, 90},
                                    .label = tr("CONTINUE", "ДАЛЕЕ"), .fontSize = 40},
                         &panel);
    SceneObject& help = s.add(kit::Node{.name = "TutorialHelp", .active = false}, &panel);

    TutorialGameplay& screen = panel.add<TutorialGameplay>();
    screen.pause = &pause;
    screen.black = &dark;
    screen.white = &light;
    screen.text = &message;
    screen.eng = kEnglish;
    screen.rus = kRussian;
    help.add<TutorialGameplay_help>().a = &screen;

    panel.add<UiGroup>().main = &next;
    next.onClick.push_back(calls(help, &SceneObject::setActive, true));
}

}  // namespace af
