#pragma once
#include <string>
#include <vector>

#include "platform/render/renderer.h"

namespace af {

// The rules of a screen a player reads at a glance, checked on what the renderer would
// draw: each text inside its own box, inside the box it sits on and on the screen, over
// no other text or box it does not belong to (unless a box drawn between them hides the
// lower one), and no wrapped line left holding one short word. One line per fault,
// naming the objects by their paths.
std::vector<std::string> layoutFaults(const std::vector<Renderer::UiPiece>& pieces);

// "Canvas/Map/Arc_S": the object's name after its parents'.
std::string objectPath(const SceneObject& o);

}  // namespace af
