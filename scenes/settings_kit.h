#pragma once
#include "platform/core/engine.h"
#include "platform/render/components.h"

namespace af::kit {

class Scope;

// What every scene carries so that a setting changed anywhere holds everywhere: the
// graphics preset on its camera (the post effect, and `extra` for preset 2), the frame-rate
// lock, the speed key and a frame counter in the top-left corner of `canvas`.
void addSettings(Scope& s, SceneObject& camera, SceneObject* extra, SceneObject& canvas);

// The same for a scene built without them: its first camera and its "Canvas", when it has them.
void addSettingsTo(Engine& e);

}  // namespace af::kit
