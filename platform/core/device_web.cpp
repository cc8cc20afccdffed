#include "platform/core/device.h"

#include <emscripten.h>

namespace af::device {
namespace {

// The page (web/page.js) vibrates where the player allows it and holds a screen wake lock,
// taken again whenever the page shows after being hidden.
EM_JS(void, arcflipBuzz, (int ms), {
    if (Module.arcflipBuzz) Module.arcflipBuzz(ms);
});
EM_JS(void, arcflipKeepScreenOn, (int on), {
    if (Module.arcflipKeepScreenOn) Module.arcflipKeepScreenOn(!!on);
});

bool screenOn = false;

}  // namespace

void buzz(int milliseconds) { arcflipBuzz(milliseconds); }

void keepScreenOn(bool on) {
    if (on == screenOn) return;
    screenOn = on;
    arcflipKeepScreenOn(on ? 1 : 0);
}

}  // namespace af::device
