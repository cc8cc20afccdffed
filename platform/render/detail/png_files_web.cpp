#include "platform/render/detail/png_files.h"

namespace af::detail {

// SDL has no window icon in the browser; the page's own icon is the game's.
void setWindowIcon(SDL_Window*) {}

}  // namespace af::detail
