#pragma once
#include <SDL.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/render/components.h"
#include "platform/render/detail/shape_batch.h"

namespace af::detail {

// Bloom and vignette out of renderer operations only, paid once per pixel of the
// destination. Every step reads what the step before drew, so a threaded rasterizer waits
// at each, and the steps are few. The camera's shapes are drawn a second time, at a
// quarter of the size and with each colour raised to a power, so that bright parts
// survive and dim ones fall away; offset additive copies of that at an eighth of the size
// blur it into the glow, whose alpha holds the vignette. One full-size pass then takes
// (destination + glow) * vignette; where the renderer cannot compose that blend
// (software), it takes two.
class PostChain {
public:
    ~PostChain() { clear(); }

    void open(SDL_Renderer* r);
    void clear();

    // The colour curve of the bright parts, x^1 (all of it glows) to x^6 (only the
    // brightest) by the threshold.
    const std::array<Uint8, 256>& curveFor(float threshold);
    // Where the bright parts are drawn: a quarter of the destination's size.
    static int brightSize(int size) { return std::max(1, size / 4); }

    // The effect in two halves. glow() makes the blurred bright parts from `bright`, the
    // camera's shapes again at a quarter of the size, through curveFor(); it reads nothing
    // of the picture, so it runs before the picture is drawn. compose() then lays it and
    // the vignette over the picture on the current target (the screen within its
    // viewport, or the camera's texture).
    struct Glow {
        SDL_Texture* glow = nullptr;      // none: no bloom
        SDL_Texture* vignette = nullptr;  // none: no vignette
        float intensity = 0;
    };
    Glow glow(SDL_Renderer* r, int w, int h, const ShapeBatch& bright, bool clear, SDL_Color background,
              const PostEffect& fx);
    void compose(SDL_Renderer* r, const Glow& g);

private:
    struct Targets {
        int w = 0, h = 0;
        SDL_Texture* bright = nullptr;  // a quarter of the size: the shapes' bright parts
        SDL_Texture* glow = nullptr;    // an eighth: blurred
        int ew = 1, eh = 1;
    };

    Targets* targetsFor(SDL_Renderer* r, int w, int h);
    SDL_Texture* bloom(SDL_Renderer* r, Targets& t, const ShapeBatch& bright, bool clear, SDL_Color background,
                       float threshold, SDL_Texture* vignetteIntoAlpha);
    static void addGlow(SDL_Renderer* r, SDL_Texture* glow, float amount);
    // How much of the picture the vignette keeps; made once per strength, small, and
    // stretched smoothly.
    // Software stretches slowly, so it gets one the size of the destination.
    SDL_Texture* vignetteTexture(SDL_Renderer* r, float vignette, int destW, int destH);

    static constexpr float kTapSpacing = 1.5f;
    SDL_BlendMode final_ = SDL_BLENDMODE_INVALID, byAlpha_ = SDL_BLENDMODE_INVALID;
    std::array<Uint8, 256> curve_{};
    float curvePower_ = -1;
    std::vector<SDL_Vertex> taps_;
    std::vector<int> tapIndices_;
    bool onePass_ = false;
    std::vector<Targets> targets_;
    SDL_Texture* vignette_ = nullptr;
    int vignetteW_ = 0, vignetteH_ = 0;
    float vignetteStrength_ = -1;
    std::vector<unsigned char> pixels_;
};

}  // namespace af::detail
