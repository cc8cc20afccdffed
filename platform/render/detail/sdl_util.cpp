/*
 * Logs SDL failures with SDL's latest error text, so logSdl() belongs right after the failing
 * call, and makes textures to draw into, which the caller must destroy; null means failure.
 */
#include "platform/render/detail/sdl_util.h"

#include <string>

#include "platform/core/log.h"

namespace af::detail {

void logSdl(std::string_view what) { Log::write(std::string("render: ") + std::string(what) + ": " + SDL_GetError()); }

SDL_Texture* makeTarget(SDL_Renderer* r, int w, int h, SDL_ScaleMode scale) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
        logSdl("render target");
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, scale);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

}  // namespace af::detail
