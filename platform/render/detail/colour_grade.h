#pragma once
#include <algorithm>

#include "platform/core/math.h"
#include "platform/render/components.h"

namespace af::detail {

// The colour part of the post effect. Cameras draw flat colours only, so saturation and
// tint are exact when applied to each colour before drawing, and cost nothing per pixel.
struct ColourGrade {
    bool on = false;
    float saturation = 1;
    float tr = 1, tg = 1, tb = 1;

    static ColourGrade of(const PostEffect& fx) {
        ColourGrade g;
        g.on = true;
        g.saturation = std::max(fx.saturation, 0.0f);
        const float a = std::clamp(fx.tint.a, 0.0f, 1.0f);
        g.tr = 1 + (std::max(fx.tint.r, 0.0f) - 1) * a;
        g.tg = 1 + (std::max(fx.tint.g, 0.0f) - 1) * a;
        g.tb = 1 + (std::max(fx.tint.b, 0.0f) - 1) * a;
        return g;
    }

    Color apply(Color c) const {
        if (!on) return c;
        const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
        return {(luma + (c.r - luma) * saturation) * tr, (luma + (c.g - luma) * saturation) * tg,
                (luma + (c.b - luma) * saturation) * tb, c.a};
    }
};

}  // namespace af::detail
