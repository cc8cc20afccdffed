/*
 * Adds bloom and a vignette to a picture using SDL textures and blend modes. open() runs first,
 * since its test of the custom blends decides how the vignette is stored and which path compose()
 * takes. For each picture glow() prepares the textures and hands back pointers to them, and
 * compose() lays them over whatever target is current. Targets are kept per destination size and
 * the vignette per size and strength, so a steady scene creates no textures from frame to frame.
 */
#include "platform/render/detail/post_chain.h"

#include <cmath>

#include "platform/render/detail/sdl_util.h"

namespace af::detail {

void PostChain::open(SDL_Renderer* r) {
    // Colour becomes (source + destination) * source alpha, and the destination's alpha stays as
    // it was.
    final_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_SRC_ALPHA,
                                        SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                        SDL_BLENDOPERATION_ADD);
    byAlpha_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                          SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    SDL_Texture* probe = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    // A composed mode may still be refused by the renderer, which shows only when it is set on a
    // texture; both must be accepted.
    onePass_ = probe && SDL_SetTextureBlendMode(probe, final_) == 0 && SDL_SetTextureBlendMode(probe, byAlpha_) == 0;
    destroy(probe);
}

void PostChain::clear() {
    for (auto& t : targets_)
        for (SDL_Texture** each : {&t.bright, &t.glow}) destroy(*each);
    targets_.clear();
    destroy(vignette_);
    vignetteStrength_ = -1;
}

const std::array<Uint8, 256>& PostChain::curveFor(float threshold) {
    // A threshold of 0.5 gives power 3.5, which takes a half-bright channel down to about 0.09
    // while full white stays full.
    const float power = 1 + 5 * std::clamp(threshold, 0.0f, 1.0f);
    if (power != curvePower_) {
        for (int i = 0; i < 256; ++i) curve_[i] = channel(std::pow(i / 255.0f, power));
        curvePower_ = power;
    }
    return curve_;
}

// Compose the result before calling this again: the textures stay owned here, and a later call may
// redraw or destroy them. Bloom leaves its own target set, so the caller sets the picture's target
// before compose(). Without targets the result is empty, vignette included.
PostChain::Glow PostChain::glow(SDL_Renderer* r, int w, int h, const ShapeBatch& bright, bool clear,
                                SDL_Color background, const PostEffect& fx) {
    Glow g;
    Targets* t = targetsFor(r, w, h);
    if (!t) return g;
    g.vignette = vignetteTexture(r, fx.vignette, w, h);
    g.intensity = std::min(std::max(fx.bloomIntensity, 0.0f), 4.0f);
    if (g.intensity > 0.004f)
        g.glow = bloom(r, *t, bright, clear, background, fx.bloomThreshold, onePass_ ? g.vignette : nullptr);
    return g;
}

void PostChain::compose(SDL_Renderer* r, const Glow& g) {
    // The first pass carries an intensity of up to 1 and addGlow() the rest, still dimmed by the
    // vignette in the glow's alpha. The other branch also serves a one-pass renderer when only one
    // of the two textures is there.
    if (g.glow && g.vignette && onePass_) {
        blit(r, g.glow, final_, nullptr, channel(std::min(g.intensity, 1.0f)));
        addGlow(r, g.glow, g.intensity - 1);
    } else {
        // The vignette holds its keep in alpha for the one-pass blend, in grey otherwise.
        if (g.vignette) blit(r, g.vignette, onePass_ ? byAlpha_ : SDL_BLENDMODE_MOD);
        if (g.glow) addGlow(r, g.glow, g.intensity);
    }
    if (g.glow) SDL_SetTextureColorMod(g.glow, 255, 255, 255);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

// The pointer holds until the next new size is added, which may move the vector. A failed pair is
// not kept, so the next call tries again.
PostChain::Targets* PostChain::targetsFor(SDL_Renderer* r, int w, int h) {
    for (auto& t : targets_)
        if (t.w == w && t.h == h) return &t;
    Targets t;
    t.w = w;
    t.h = h;
    t.ew = std::max(1, w / 8);
    t.eh = std::max(1, h / 8);
    t.bright = makeTarget(r, brightSize(w), brightSize(h), SDL_ScaleModeLinear);
    t.glow = makeTarget(r, t.ew, t.eh, SDL_ScaleModeLinear);
    if (!t.bright || !t.glow) {
        for (SDL_Texture** each : {&t.bright, &t.glow}) destroy(*each);
        return nullptr;
    }
    targets_.push_back(t);
    return &targets_.back();
}

SDL_Texture* PostChain::bloom(SDL_Renderer* r, Targets& t, const ShapeBatch& bright, bool clear,
                              SDL_Color background, float threshold, SDL_Texture* vignetteIntoAlpha) {
    const auto& curve = curveFor(threshold);
    SDL_SetRenderTarget(r, t.bright);
    // The background glows too, so it goes through the same curve; without a clear the shapes lie
    // on black, which adds nothing.
    if (clear)
        SDL_SetRenderDrawColor(r, curve[background.r], curve[background.g], curve[background.b], 255);
    else
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    bright.draw(r);

    SDL_SetRenderTarget(r, t.glow);
    if (vignetteIntoAlpha) {
        blit(r, vignetteIntoAlpha, SDL_BLENDMODE_NONE);  // black, the vignette in alpha
    } else {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
    }
    // A 3x3 tent, taps 1.5 eighths apart, as one draw of nine weighted quads; halving
    // the quarter on the way averages its 2x2 exactly.
    taps_.clear();
    tapIndices_.clear();
    const float w = static_cast<float>(t.ew), h = static_cast<float>(t.eh);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int straight = (i == 0) + (j == 0);  // 2 centre, 1 edge, 0 corner
            // The weights sum to 64 + 4 * 32 + 4 * 16 = 256, about one whole, so the blur keeps
            // the overall brightness.
            const Uint8 weight = straight == 2 ? 64 : (straight == 1 ? 32 : 16);
            const SDL_Color c{weight, weight, weight, 255};
            const float x = i * kTapSpacing, y = j * kTapSpacing;
            const int base = static_cast<int>(taps_.size());
            taps_.push_back({{x, y}, c, {0, 0}});
            taps_.push_back({{x + w, y}, c, {1, 0}});
            taps_.push_back({{x + w, y + h}, c, {1, 1}});
            taps_.push_back({{x, y + h}, c, {0, 1}});
            for (int k : {0, 1, 2, 0, 2, 3}) tapIndices_.push_back(base + k);
        }
    // Adding leaves the target's alpha alone, so the vignette put there first survives all nine
    // taps.
    SDL_SetTextureBlendMode(t.bright, SDL_BLENDMODE_ADD);
    SDL_SetTextureColorMod(t.bright, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.bright, 255);
    SDL_RenderGeometry(r, t.bright, taps_.data(), static_cast<int>(taps_.size()), tapIndices_.data(),
                       static_cast<int>(tapIndices_.size()));
    return t.glow;
}

void PostChain::addGlow(SDL_Renderer* r, SDL_Texture* glow, float amount) {
    // A colour mod cannot exceed 1, so an amount of 2.5 is drawn as 1, 1 and 0.5.
    while (amount > 0.004f) {
        const float part = std::min(amount, 1.0f);
        blit(r, glow, SDL_BLENDMODE_ADD, nullptr, channel(part));
        amount -= part;
    }
}

SDL_Texture* PostChain::vignetteTexture(SDL_Renderer* r, float vignette, int destW, int destH) {
    const float strength = std::clamp(vignette, 0.0f, 1.0f);
    if (strength <= 0.001f) return nullptr;
    const int w = onePass_ ? 160 : destW, h = onePass_ ? 90 : destH;
    // Only a new size needs a new texture; a new strength rewrites the pixels of the present one.
    if (vignette_ && (w != vignetteW_ || h != vignetteH_)) destroy(vignette_);
    if (vignette_ && strength == vignetteStrength_) return vignette_;
    if (!vignette_) {
        vignetteW_ = w;
        vignetteH_ = h;
        vignette_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!vignette_) {
            logSdl("vignette texture");
            return nullptr;
        }
        SDL_SetTextureScaleMode(vignette_, SDL_ScaleModeLinear);
    }
    pixels_.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float nx = (x + 0.5f) / w * 2 - 1, ny = (y + 0.5f) / h * 2 - 1;
            // Distance from the centre, scaled to reach 1 at the corners. Nothing darkens within
            // 0.35; at the middle of a side d is about 0.71 and the smoothed e about 0.57, so
            // strength 0.5 keeps about 0.71 there and 0.5 at the corners.
            const float d = std::sqrt(nx * nx + ny * ny) / std::sqrt(2.0f);
            float e = std::clamp((d - 0.35f) / 0.65f, 0.0f, 1.0f);
            e = e * e * (3 - 2 * e);
            const Uint8 keep = channel(1 - strength * e);
            unsigned char* p = &pixels_[(static_cast<std::size_t>(y) * w + x) * 4];
            // In alpha for the one-pass blend; as a grey to multiply by otherwise.
            p[0] = p[1] = p[2] = onePass_ ? 0 : keep;
            p[3] = keep;
        }
    SDL_UpdateTexture(vignette_, nullptr, pixels_.data(), w * 4);
    vignetteStrength_ = strength;
    return vignette_;
}

}  // namespace af::detail
