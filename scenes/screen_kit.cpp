/*
 * Builds the parts the shell's menu scenes share: a camera, a canvas root with its backdrop, and
 * the behaviours that record where a later launch opens.
 */
#include "scenes/screen_kit.h"

#include <cassert>

#include "shell/scene_flow.h"

namespace af::screen {

namespace ui = kit::ui;

void camera(kit::Scope& s) {
    SceneObject& cam = s.add(kit::Node{.name = "Main Camera", .at = {0, 0, -10}});
    Camera& c = cam.add<Camera>();
    c.background = palette::kBackground;
}

SceneObject& canvas(kit::Scope& s, Color background) {
    UiRect& canvas = s.add(ui::Rect{.name = "Canvas", .anchor = ui::Anchor::Stretch});
    // Order -100 sorts the backdrop beneath canvas children of higher order.
    s.add(ui::Image{.name = "Background", .anchor = ui::Anchor::Stretch, .order = -100, .color = background,
                    .raycast = false},
          &canvas.object());
    return canvas.object();
}

SceneObject& labelOf(Button& b) {
    for (SceneObject* c : b.object().children())
        if (c->name() == "Label") return *c;
    // With NDEBUG the assert is gone, and the caller gets the button's own object instead of a
    // label.
    assert(false && "a button built without a label");
    return b.object();
}

void addResumePoint(Engine& e) {
    save& point = e.create("ResumePoint").add<save>();
    point.CanLoad = false;  // this scene itself is the one to come back to
    point.scene = e.activeSceneIndex();
}

void recordLaunchScene(SceneObject& on, const char* scene) {
    save2& recorder = on.add<save2>();
    recorder.scene = scene;
    // The recorder has to exist first, since its address is handed over here.
    on.add<call>().tgScript = &recorder;
}

}  // namespace af::screen
