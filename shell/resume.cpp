/*
 * Picks the scene to open from a saved name, falling back when the name is empty or the engine has
 * no such scene.
 */
#include "shell/resume.h"

#include "platform/core/log.h"
#include "platform/store/store.h"

namespace af::resume {

std::string fallbackScene() { return prefs().getInt(kMap) == 1 ? kMap : kFirstArc; }

std::string sceneOr(const Engine& engine, const std::string& recorded, const std::string& fallback,
                    std::string_view key, bool quietWhenEmpty) {
    if (!recorded.empty() && engine.hasScene(recorded)) return recorded;
    if (!recorded.empty() || !quietWhenEmpty)
        Log::write(std::string("resume: the save names ") + (recorded.empty() ? "no scene" : "'" + recorded + "', no scene of this build,") +
                   " under \"" + std::string(key) + "\"; going to " + fallback + " instead");
    // The fallback is returned without a hasScene check, so callers must handle a load that does
    // not start.
    return fallback;
}

}  // namespace af::resume
