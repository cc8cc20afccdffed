#include "scenes/screen_kit.h"

#include <cassert>

namespace af::screen {

namespace ui = kit::ui;

void camera(kit::Scope& s) {
    SceneObject& cam = s.add(kit::Node{.name = "Main Camera", .at = {0, 0, -10}});
    Camera& c = cam.add<Camera>();
    c.background = palette::kBackground;
}

SceneObject& canvas(kit::Scope& s, Color background) {
    UiRect& canvas = s.add(ui::Rect{.name = "Canvas", .anchor = ui::Anchor::Stretch});
    s.add(ui::Image{.name = "Background", .anchor = ui::Anchor::Stretch, .order = -100, .color = background,
                    .raycast = false},
          &canvas.object());
    return canvas.object();
}

SceneObject& labelOf(Button& b) {
    for (SceneObject* c : b.object().children())
        if (c->name() == "Label") return *c;
    assert(false && "a button built without a label");
    return b.object();
}

}  // namespace af::screen
