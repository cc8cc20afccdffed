#pragma once
#include "scenes/kit.h"

namespace af {

// A settings control that erases every stored value behind a confirmation, then opens
// the launch screen: the game starts over as on its first launch. Builds "ResetButton"
// under `parent` and the full-screen "ResetConfirm" with "ResetYes" and "ResetNo" under
// `canvas`.
SceneObject& addResetControl(kit::Scope& s, SceneObject& parent, SceneObject& canvas, Vec2 at);

}  // namespace af
