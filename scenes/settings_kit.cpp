/*
 * Gives a scene its settings objects: a builder that holds its own camera and canvas calls
 * addSettings directly, while addSettingsTo searches a scene already built for both and passes
 * them on, with no extra object for preset 2.
 */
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

    // The bare number, in the corner above every title; its format is the behaviour's own "{0}".
    Text& counter = s.add(ui::Text{.name = "FpsCounter", .anchor = ui::Anchor::TopLeft, .at = {20, -9},
                                   .box = {36, 18}, .order = 95, .text = same(""), .fontSize = 14,
                                   .color = palette::kTextDim, .align = TextAlign::Left, .minFontSize = 8},
                          &canvas);
    counter.object().add<fps_show>().m_Text = &counter;
}

void addSettingsTo(Engine& e) {
    SceneObject* cam = nullptr;
    SceneObject* canvas = nullptr;
    for (const auto& o : e.objects()) {
        // Skips objects that outlive scene changes or belong to another scene, so the first match
        // is one of the active scene's own.
        if (o->destroyed() || o->keptAlive() || o->sceneName() != e.activeScene()) continue;
        if (!cam && o->get<Camera>()) cam = o.get();
        if (!canvas && !o->parent() && o->name() == "Canvas") canvas = o.get();
    }
    // A scene lacking either one gets nothing, not even the frame-rate rules.
    if (!cam || !canvas) return;
    Scope s(e);
    addSettings(s, *cam, nullptr, *canvas);
}

}  // namespace af::kit
