#include "platform/render/detail/text_painter.h"

#include <cmath>

#include "platform/render/detail/sdl_util.h"

namespace af::detail {

void TextPainter::add(SDL_Renderer* r, const Text& t, const SDL_FRect& rect, Vec2 scale, float pixelsPerUnit, float alpha) {
    const int px = static_cast<int>(std::lround(t.fontSize * pixelsPerUnit));
    if (px < 1 || px > kMaxPixelSize) return;
    Face* f = atlas_.face(px);
    if (!f) return;
    layout_.decode(t.text);
    if (layout_.codepoints().empty()) return;
    const float kx = scale.x, ky = scale.y;
    const float width = rect.w / kx, height = rect.h / ky;  // the rect at the text's own size
    layout_.layout(atlas_, r, *f, t.wrap ? width : 0);
    const int col = static_cast<int>(t.align) % 3;  // left, centre, right
    const int row = static_cast<int>(t.align) / 3;  // top, middle, bottom
    const float block = static_cast<float>(f->lineSkip * (static_cast<int>(layout_.lines().size()) - 1) + f->height);
    float y = row == 0 ? 0 : (row == 1 ? (height - block) * 0.5f : height - block);
    SDL_Color c = toSdl(t.color);
    if (alpha < 1) c.a = static_cast<Uint8>(std::lround(c.a * std::max(alpha, 0.0f)));
    const bool whole = kx == 1 && ky == 1;  // unscaled glyphs on whole pixels stay crisp
    for (const Line& line : layout_.lines()) {
        float x = col == 0 ? 0 : (col == 1 ? (width - line.width) * 0.5f : width - line.width);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph* g = atlas_.glyphOf(r, *f, layout_.codepoints()[i]);
            if (!g) continue;
            if (g->page >= 0) {
                float qx = rect.x + (x + g->dx) * kx, qy = rect.y + (y + g->dy) * ky;
                if (whole) {
                    qx = std::round(qx);
                    qy = std::round(qy);
                }
                quads_.push_back({g->page, g->src, {qx, qy, g->src.w * kx, g->src.h * ky}, c});
            }
            x += static_cast<float>(g->advance);
        }
        y += static_cast<float>(f->lineSkip);
    }
}

void TextPainter::flush(SDL_Renderer* r) {
    if (quads_.empty()) return;
    for (std::size_t p = 0; p < atlas_.pageCount(); ++p) {
        SDL_Texture* tex = atlas_.pageTexture(p);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        if (software_) {
            // Software copies rectangles fast and textured triangles slowly.
            for (const Quad& q : quads_) {
                if (q.page != static_cast<int>(p)) continue;
                SDL_SetTextureColorMod(tex, q.color.r, q.color.g, q.color.b);
                SDL_SetTextureAlphaMod(tex, q.color.a);
                SDL_RenderCopyF(r, tex, &q.src, &q.dst);
            }
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
            continue;
        }
        vertices_.clear();
        indices_.clear();
        for (const Quad& q : quads_) {
            if (q.page != static_cast<int>(p)) continue;
            const float u0 = q.src.x / kPageSizeF, v0 = q.src.y / kPageSizeF;
            const float u1 = (q.src.x + q.src.w) / kPageSizeF, v1 = (q.src.y + q.src.h) / kPageSizeF;
            const int base = static_cast<int>(vertices_.size());
            vertices_.push_back({{q.dst.x, q.dst.y}, q.color, {u0, v0}});
            vertices_.push_back({{q.dst.x + q.dst.w, q.dst.y}, q.color, {u1, v0}});
            vertices_.push_back({{q.dst.x + q.dst.w, q.dst.y + q.dst.h}, q.color, {u1, v1}});
            vertices_.push_back({{q.dst.x, q.dst.y + q.dst.h}, q.color, {u0, v1}});
            for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
        }
        if (!indices_.empty())
            SDL_RenderGeometry(r, tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                               static_cast<int>(indices_.size()));
    }
    quads_.clear();
}

}  // namespace af::detail
