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

// The whole pixels a drawing inside `r` can touch, and one more each way than any
// rounding of the renderer's could reach; empty for an empty `r`.
inline SDL_Rect outward(const SDL_FRect& r) {
    if (r.w <= 0 || r.h <= 0) return {0, 0, 0, 0};
    const int x0 = static_cast<int>(std::floor(r.x)) - 1, y0 = static_cast<int>(std::floor(r.y)) - 1;
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)) + 1, y1 = static_cast<int>(std::ceil(r.y + r.h)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

inline SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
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
