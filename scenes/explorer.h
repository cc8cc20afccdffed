#pragma once
#include "platform/core/engine.h"

namespace af {

// "Explorer": the terminal's file browser, one text file per arc downloaded; back to the map.
void buildExplorer(Engine& e);

}  // namespace af
