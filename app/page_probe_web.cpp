#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/page_probe.h"
#include "platform/core/engine.h"
#include "platform/render/components.h"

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

}  // extern "C"
