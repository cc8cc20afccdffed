#include <emscripten.h>

#include "platform/store/save_medium.h"
#include "platform/store/store.h"

namespace af {

// The page's loader (web/pre.js) copies the in-memory save folder to IndexedDB; copies
// asked for while one runs are folded into one more.
EM_JS(void, arcflipKeepSaveFiles, (), {
    if (Module.arcflipKeepSaveFiles) Module.arcflipKeepSaveFiles();
});

void keepSaveFiles() { arcflipKeepSaveFiles(); }

}  // namespace af

// The page is hidden or going away: a tab in the background may be ended without another
// word, as an app on a phone is.
extern "C" EMSCRIPTEN_KEEPALIVE void arcflip_page_hidden() { af::Store::current().flush(); }
