#include "scenes/settings_kit.h"

#include "scenes/kit.h"
#include "terminal/settings.h"
#include "terminal/settings_screen.h"

namespace af::kit {

void addSettings(Scope& s, SceneObject& camera, SceneObject* extra, SceneObject& canvas) {
    GraphicsScript& g = camera.add<GraphicsScript>();
    g.ToLvl1 = camera.get<PostEffect>();
    g.ToLvl2 = extra;

    SceneObject& rules = s.add(Node{.name = "Settings"});
    rules.add<framerate>();
    rules.add<SpeedHack>();
    rules.add<UiScale>().canvas = &canvas;

    Text& counter = s.add(ui::Text{.name = "FpsCounter", .anchor = ui::Anchor::TopLeft, .at = {70, -14},
                                   .box = {130, 24}, .order = 95, .text = same(""), .fontSize = 18,
                                   .color = palette::kTextDim, .align = TextAlign::Left},
                          &canvas);
    fps_show& fps = counter.object().add<fps_show>();
    fps.m_Text = &counter;
    fps.display = "FPS {0}";
}

void addSettingsTo(Engine& e) {
    SceneObject* cam = nullptr;
    SceneObject* canvas = nullptr;
    for (const auto& o : e.objects()) {
        if (o->destroyed() || o->keptAlive() || o->sceneName() != e.activeScene()) continue;
        if (!cam && o->get<Camera>()) cam = o.get();
        if (!canvas && !o->parent() && o->name() == "Canvas") canvas = o.get();
    }
    if (!cam || !canvas) return;
    Scope s(e);
    addSettings(s, *cam, nullptr, *canvas);
}

}  // namespace af::kit
