#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/page_probe.h"
#include "platform/core/engine.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "state/keys.h"

namespace af {
namespace {

Engine* gEngine = nullptr;

// The active UI object of that name; one that takes the pointer wins over a plain one.
const UiRect* findUiRect(const std::string& name) {
    const UiRect* plain = nullptr;
    for (const auto& owned : gEngine->objects()) {
        SceneObject& o = *owned;
        if (o.destroyed() || !o.activeInHierarchy() || o.name() != name) continue;
        const UiRect* rect = o.get<UiRect>();
        if (!rect) continue;
        if (o.get<Button>() || o.get<InputField>()) return rect;
        if (!plain) plain = rect;
    }
    return plain;
}

}  // namespace

void exposeToPage(Engine& engine) { gEngine = &engine; }

}  // namespace af

// The page reads these through Module.ccall.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* arcflip_scene() {
    return af::gEngine ? af::gEngine->activeScene().c_str() : "";
}

// "x y" of the object's centre in canvas units (1280x720, y up), or "" when no active UI
// object has that name.
EMSCRIPTEN_KEEPALIVE const char* arcflip_ui_point(const char* name) {
    static char out[64];
    out[0] = 0;
    if (!af::gEngine || !name) return out;
    if (const af::UiRect* rect = af::findUiRect(name)) {
        const af::UiRect::Rect r = rect->canvasRect();
        std::snprintf(out, sizeof out, "%g %g", r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    }
    return out;
}

// "x y w h" of the object's rectangle in canvas units, or "" as above.
EMSCRIPTEN_KEEPALIVE const char* arcflip_ui_rect(const char* name) {
    static char out[96];
    out[0] = 0;
    if (!af::gEngine || !name) return out;
    if (const af::UiRect* rect = af::findUiRect(name)) {
        const af::UiRect::Rect r = rect->canvasRect();
        std::snprintf(out, sizeof out, "%g %g %g %g", r.x, r.y, r.w, r.h);
    }
    return out;
}

// "x y": where the game saw the pointer (mouse or finger) last, in canvas units.
EMSCRIPTEN_KEEPALIVE const char* arcflip_pointer() {
    static char out[64];
    out[0] = 0;
    if (!af::gEngine) return out;
    const af::Vec2 p = af::gEngine->input().pointerPosition();
    std::snprintf(out, sizeof out, "%g %g", p.x, p.y);
    return out;
}

// A whole number of the save as the game holds it now, written to the file or not yet.
EMSCRIPTEN_KEEPALIVE int arcflip_store_int(const char* key) {
    return key ? af::Store::current().getInt(key) : 0;
}

// The page's vibration switch: the same setting as the save's, so it follows the save.
EMSCRIPTEN_KEEPALIVE int arcflip_vibration() { return af::Store::current().get(af::keys::kNoVibration) == 1 ? 0 : 1; }
EMSCRIPTEN_KEEPALIVE void arcflip_set_vibration(int on) {
    af::Store::current().set(af::keys::kNoVibration, on ? 0 : 1);
}

// The smallest text on show, in canvas units (0 when none): the page turns it into CSS
// pixels for the layout check of a phone.
EMSCRIPTEN_KEEPALIVE double arcflip_min_text_units() {
    double smallest = 0;
    if (!af::gEngine) return 0;
    for (const auto& owned : af::gEngine->objects()) {
        const af::SceneObject& o = *owned;
        if (o.destroyed() || !o.activeInHierarchy()) continue;
        const af::Text* t = o.get<af::Text>();
        if (!t || t->text.empty() || t->fontSize <= 0) continue;
        if (smallest == 0 || t->fontSize < smallest) smallest = t->fontSize;
    }
    return smallest;
}

}  // extern "C"
