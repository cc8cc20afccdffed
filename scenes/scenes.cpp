#include "scenes/scenes.h"

#include "platform/core/engine.h"
#include "scenes/arcs.h"

namespace af {

void registerScenes(Engine& engine) {
    for (const ArcSettings& arc : arcTable())
        engine.registerScene(arc.id, arc.buildIndex, [&arc](Engine& e) { buildRunScene(e, arc); });
}

const char* firstScene() { return arcTable().front().id.c_str(); }

}  // namespace af
