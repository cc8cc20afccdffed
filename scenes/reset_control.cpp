#include "scenes/reset_control.h"

#include "platform/core/engine.h"
#include "scenes/palette.h"
#include "shell/scene_flow.h"

namespace af {

namespace ui = kit::ui;
// Opaque: the map behind the dimming must not show through the question.
constexpr Color kWindow{0.04f, 0.04f, 0.1f, 1};

SceneObject& addResetControl(kit::Scope& s, SceneObject& parent, SceneObject& canvas, Vec2 at) {
    Engine& e = s.engine();
    Button& open = s.add(ui::Button{.name = "ResetButton", .at = at, .box = {250, 44},
                                    .label = tr("RESET PROGRESS", "СБРОСИТЬ ПРОГРЕСС"), .fontSize = 18,
                                    .color = Color{0.35f, 0.06f, 0.1f, 0.95f}},
                         &parent);
    // Over everything of the screen, taking every click until answered.
    SceneObject& confirm = s.add(ui::Image{.name = "ResetConfirm", .anchor = ui::Anchor::Stretch, .order = 200,
                                           .color = {0, 0, 0, 0.7f}, .active = false},
                                 &canvas)
                               .object();
    SceneObject& box = s.add(ui::Image{.name = "ResetWindow", .box = {720, 300}, .color = kWindow}, &confirm)
                           .object();
    s.add(ui::Text{.name = "ResetQuestion", .at = {0, 55}, .box = {660, 140},
                   .text = tr("Erase all progress and settings?\nThe game starts over with its installation.",
                              "Стереть весь прогресс и настройки?\nИгра начнётся заново, с установки."),
                   .fontSize = 28},
          &box);
    Button& yes = s.add(ui::Button{.name = "ResetYes", .at = {-160, -90}, .box = {260, 70},
                                   .label = tr("ERASE", "СТЕРЕТЬ"), .fontSize = 30,
                                   .color = Color{0.45f, 0.07f, 0.12f, 1}},
                        &box);
    Button& no = s.add(ui::Button{.name = "ResetNo", .at = {160, -90}, .box = {260, 70},
                                  .label = tr("KEEP", "ОСТАВИТЬ"), .fontSize = 30},
                       &box);
    // Holds the eraser; inactive, so that its L key does not act on this screen.
    SceneObject& holder = s.add(kit::Node{.name = "ResetData", .active = false}, &confirm);
    save& eraser = holder.add<save>();
    eraser.CanSave = false;
    eraser.CanLoad = false;

    // The one button, Enter and Escape keep: erasing takes a deliberate choice.
    UiGroup& keys = confirm.add<UiGroup>();
    keys.main = &no;
    keys.back = &no;
    open.onClick.push_back(calls(confirm, &SceneObject::setActive, true));
    no.onClick.push_back(calls(confirm, &SceneObject::setActive, false));
    Ref<save> eraserRef(&eraser);
    yes.onClick.push_back([&e, eraserRef] {
        if (save* r = eraserRef.get()) startOver(e, *r);
    });
    return open.object();
}

}  // namespace af
