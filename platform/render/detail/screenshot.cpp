// Screenshots as PNG files, and reading them back.
#include <SDL_image.h>

#include <algorithm>

#include "platform/render/detail/renderer_impl.h"

namespace af {

bool Renderer::screenshot(const std::string& pngPath, std::string& error) {
    Impl& m = *impl_;
    draw();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, m.canvasW, m.canvasH, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        error = std::string("screenshot: ") + SDL_GetError();
        return false;
    }
    // The frame is still on the screen's back buffer; the viewport limits the read to the letterbox.
    bool ok = SDL_RenderReadPixels(m.sdl, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    if (!ok) error = std::string("screenshot: cannot read the picture: ") + SDL_GetError();
    if (ok && IMG_SavePNG(shot, pngPath.c_str()) != 0) {
        error = "screenshot: cannot write " + pngPath + ": " + IMG_GetError();
        ok = false;
    }
    SDL_FreeSurface(shot);
    return ok;
}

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
