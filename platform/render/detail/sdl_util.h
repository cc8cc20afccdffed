#pragma once
// Small SDL helpers shared by the renderer's parts.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/math.h"
#include "platform/render/renderer.h"

namespace af::detail {

inline constexpr int kCanvasW = static_cast<int>(Renderer::kCanvasWidth);
inline constexpr int kCanvasH = static_cast<int>(Renderer::kCanvasHeight);

inline Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
inline SDL_Color toSdl(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

void logSdl(std::string_view what);

SDL_Texture* makeTarget(SDL_Renderer* r, int w, int h, SDL_ScaleMode scale);

inline void destroy(SDL_Texture*& t) {
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
}

// Copies a whole texture onto the current target with a blend mode and a modulation.
inline void blit(SDL_Renderer* r, SDL_Texture* t, SDL_BlendMode mode, const SDL_Rect* dst = nullptr, Uint8 mod = 255,
                 Uint8 alpha = 255) {
    SDL_SetTextureBlendMode(t, mode);
    SDL_SetTextureColorMod(t, mod, mod, mod);
    SDL_SetTextureAlphaMod(t, alpha);
    SDL_RenderCopy(r, t, nullptr, dst);
}

}  // namespace af::detail
