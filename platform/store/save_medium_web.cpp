#include <emscripten.h>

#include <string>

#include "platform/core/log.h"
#include "platform/store/save_medium.h"
#include "platform/store/store.h"

namespace af {

// The page's loader (web/pre.js) writes the changed files of the save folder to
// IndexedDB in one transaction, started before this returns: a page that goes away
// right after still has it committed. It calls arcflip_save_kept when it completes.
EM_JS(void, arcflipKeepSaveFiles, (double flush), {
    if (Module.arcflipKeepSaveFiles) Module.arcflipKeepSaveFiles(flush);
});

void keepSaveFiles(long long flush) { arcflipKeepSaveFiles(static_cast<double>(flush)); }

bool saveFilesCopiedWhole() { return true; }

}  // namespace af

extern "C" {

// The page is hidden or going away: a tab in the background may be ended without another
// word, as an app on a phone is.
EMSCRIPTEN_KEEPALIVE void arcflip_page_hidden() { af::Store::current().flush(); }

// IndexedDB holds the files as they were after that flush.
EMSCRIPTEN_KEEPALIVE void arcflip_save_kept(double flush) {
    af::Log::write("store: flush " + std::to_string(static_cast<long long>(flush)) + " durable");
}

// IndexedDB refused the copy; the files stay in memory and the next flush copies them again.
EMSCRIPTEN_KEEPALIVE void arcflip_save_failed(double flush, const char* why) {
    af::Log::write("store: flush " + std::to_string(static_cast<long long>(flush)) +
                   " could not be kept in the browser's storage: " + (why ? why : "unknown error"));
}

}  // extern "C"
