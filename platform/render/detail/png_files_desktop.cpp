// The PNG files the desktop reads: the window's icon, and pictures for tests (readPng).
#include <SDL_image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/folders.h"
#include "platform/render/detail/png_files.h"
#include "platform/render/renderer.h"

namespace af {

namespace detail {

// A desktop's menu takes the icon from the installed theme; the window carries it too,
// for window lists that do not match the window to its desktop entry.
void setWindowIcon(SDL_Window* window) {
    const std::string path = dataFile("icon.png");
    if (path.empty()) return;
    if (SDL_Surface* icon = IMG_Load(path.c_str())) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    } else {
        Log::write("render: cannot read the window icon " + path + ": " + IMG_GetError());
    }
}

}  // namespace detail

bool readPng(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = "cannot read " + path + ": " + IMG_GetError();
        return false;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) {
        error = "cannot convert " + path + ": " + SDL_GetError();
        return false;
    }
    width = s->w;
    height = s->h;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::copy_n(static_cast<const unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                    static_cast<std::size_t>(width) * 4, rgba.data() + static_cast<std::size_t>(y) * width * 4);
    SDL_FreeSurface(s);
    return true;
}

}  // namespace af
