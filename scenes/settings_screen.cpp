/*
 * Builds the settings window of the map and wires it to one SettingsScreen behaviour. The controls
 * are created first and their label texts are handed to that behaviour, which gives it the means
 * to rewrite them. A click then either calls one of its methods or switches the whole panel on or
 * off. The boxes for keys and pad buttons come from one small table, and their clicks carry the
 * control and the device along.
 */
#include "scenes/settings_screen.h"

#include <string>

#include "scenes/kit.h"
#include "scenes/palette.h"
#include "terminal/settings_screen.h"

namespace af {

namespace pal = palette;
namespace ui = kit::ui;

// The panel's order of 190 puts it over the map's terminal (60) and frame counter (95), and under
// the white screen that starts an arc (200). A new full-screen layer has to find its place among
// these.
void addSettingsScreen(kit::Scope& s, SceneObject& canvas) {
    Button& open = s.add(ui::Button{.name = "SettingsButton", .anchor = ui::Anchor::TopRight, .at = {-140, -190},
                                    .box = {250, 52}, .order = 12, .label = tr("SETTINGS", "НАСТРОЙКИ"),
                                    .fontSize = 24},
                         &canvas);
    // Over the whole map, taking every click until closed.
    SceneObject& panel = s.add(ui::Image{.name = "SettingsPanel", .anchor = ui::Anchor::Stretch, .order = 190,
                                         .color = {0, 0, 0, 0.75f}, .active = false},
                               &canvas)
                             .object();
    SceneObject& box = s.add(ui::Image{.name = "SettingsWindow", .box = {900, 600},
                                       .color = Color{pal::kPanel.r, pal::kPanel.g, pal::kPanel.b, 0.97f}}, &panel)
                           .object();
    s.add(ui::Text{.name = "SettingsTitle", .at = {0, 255}, .box = {800, 50}, .text = tr("SETTINGS", "НАСТРОЙКИ"),
                   .fontSize = 36},
          &box);
    Button& flashing = s.add(ui::Button{.name = "ReduceFlashingButton", .at = {-215, 180}, .box = {410, 60},
                                        .label = tr("REDUCE FLASHING: OFF", "МЕНЬШЕ ВСПЫШЕК: ВЫКЛ"), .fontSize = 22},
                             &box);
    Button& scale = s.add(ui::Button{.name = "UiScaleButton", .at = {215, 180}, .box = {410, 60},
                                     .label = tr("UI SIZE: 100%", "РАЗМЕР ЭКРАНОВ: 100%"), .fontSize = 22},
                          &box);
    s.add(ui::Text{.name = "KeysHeading", .at = {-20, 110}, .box = {260, 36}, .text = tr("KEYBOARD", "КЛАВИАТУРА"),
                   .fontSize = 22, .color = pal::kTextDim},
          &box);
    s.add(ui::Text{.name = "PadHeading", .at = {270, 110}, .box = {260, 36}, .text = tr("GAMEPAD", "ГЕЙМПАД"),
                   .fontSize = 22, .color = pal::kTextDim},
          &box);
    // The behaviour sits on the panel and not on the button that opens it, so it is switched on
    // and off together with the window.
    SettingsScreen& screen = panel.add<SettingsScreen>();
    screen.flashingLabel = flashing.object().getInChildren<Text>(true);
    screen.scaleLabel = scale.object().getInChildren<Text>(true);
    flashing.onClick.push_back(calls(screen, &SettingsScreen::ToggleReduceFlashing));
    scale.onClick.push_back(calls(screen, &SettingsScreen::NextUiScale));

    struct Row {
        Control control;
        const char* id;
        TextPair label;
    };
    const Row rows[] = {{Control::Button, "Button", tr("ONE BUTTON", "КНОПКА")},
                        {Control::Pause, "Pause", tr("PAUSE", "ПАУЗА")},
                        {Control::Map, "Map", tr("MAP", "КАРТА")}};
    float y = 50;
    for (const Row& r : rows) {
        s.add(ui::Text{.name = std::string("Control") + r.id, .at = {-310, y}, .box = {240, 56}, .text = r.label,
                       .fontSize = 24, .align = TextAlign::Left},
              &box);
        Button& key = s.add(ui::Button{.name = std::string("BindKey") + r.id, .at = {-20, y}, .box = {260, 56},
                                       .label = same("-"), .fontSize = 22},
                            &box);
        Button& pad = s.add(ui::Button{.name = std::string("BindPad") + r.id, .at = {270, y}, .box = {260, 56},
                                       .label = same("-"), .fontSize = 22},
                            &box);
        // The label arrays are indexed by the control's enum value, not by the row, so the rows
        // can be reordered freely. Both arrays need a slot for the highest control listed.
        const std::size_t i = static_cast<std::size_t>(r.control);
        screen.keyLabels[i] = key.object().getInChildren<Text>(true);
        screen.padLabels[i] = pad.object().getInChildren<Text>(true);
        const Control c = r.control;
        // The last argument tells Listen which device is meant: false for the key box, true for
        // the pad box.
        key.onClick.push_back(calls(screen, &SettingsScreen::Listen, c, false));
        pad.onClick.push_back(calls(screen, &SettingsScreen::Listen, c, true));
        // Boxes 56 high at steps of 66 leave gaps of 10. The rows stand at 50, -16 and -82, so the
        // last ends at -110, just above the hint's top edge at -120; a fourth row would run into
        // the hint.
        y -= 66;
    }
    s.add(ui::Text{.name = "SettingsHint", .at = {0, -140}, .box = {820, 40},
                   .text = tr("Tap a key's box, then press the key or pad button to use.",
                              "Нажми на поле, потом на клавишу или кнопку геймпада."),
                   .fontSize = 20, .color = pal::kTextDim},
          &box);
    Button& ghost = s.add(ui::Button{.name = "GhostButton", .at = {0, -190}, .box = {410, 48},
                                     .label = tr("GHOST OF YOUR BEST: ON", "ПРИЗРАК РЕКОРДА: ВКЛ"), .fontSize = 20},
                          &box);
    screen.ghostLabel = ghost.object().getInChildren<Text>(true);
    ghost.onClick.push_back(calls(screen, &SettingsScreen::ToggleGhost));
    Button& close = s.add(ui::Button{.name = "SettingsClose", .at = {0, -262}, .box = {260, 60},
                                     .label = tr("DONE", "ГОТОВО"), .fontSize = 26},
                          &box);
    panel.add<UiGroup>().back = &close;
    // The window is built once, and opening or closing it just flips the panel's active flag, so
    // its objects and bindings stay in place between visits.
    open.onClick.push_back(calls(panel, &SceneObject::setActive, true));
    close.onClick.push_back(calls(panel, &SceneObject::setActive, false));
}

}  // namespace af
