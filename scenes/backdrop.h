#pragma once
#include "scenes/arcs.h"
#include "scenes/kit.h"

namespace af {

// The corridor's depth: far stars, mid pillars and the ribs of the walls, each a strip
// that slides left at its own speed and wraps, plus faint scanlines over the picture.
// `canvas` is the UI root the scanlines go under.
void buildBackdrop(kit::Scope& s, SceneObject& canvas, const ArcLook& look);

}  // namespace af
