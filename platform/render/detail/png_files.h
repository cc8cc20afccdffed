#pragma once
#include <SDL.h>

namespace af::detail {

// The window's own icon, read from the installed PNG on the desktop; a browser's window
// has none (the page's icon stands for it), and the browser build reads no PNG at all.
void setWindowIcon(SDL_Window* window);

}  // namespace af::detail
