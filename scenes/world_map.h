#pragma once
#include "platform/core/engine.h"

namespace af {

// "MainMenu": the world map with its arcs, the arc panel, upgrades, quick settings, the
// rows of files and levels, the tutorial's messages and the terminal.
void buildMainMenu(Engine& e);

}  // namespace af
