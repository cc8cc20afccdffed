/*
 * Fits texts into rectangles, measures them, and draws them as quads cut from the glyph atlas.
 * measure() and add() both start with fit(), which leaves the chosen size's lines in the shared
 * `layout_`; they read it from there, so no other text may be laid out in between. Both work at
 * the text's own size and apply the scale only to the results. add() merely queues quads, and
 * flush() later uploads the atlas, draws the queue page by page and empties it.
 */
#include "platform/render/detail/text_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/render/detail/sdl_util.h"

namespace af::detail {

namespace {
// Picks the shortest form for the code point, with six bits in each byte after the first: U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}
}  // namespace

// Judges the lines now in `layout_`, so these must have been made with the same face. The half
// pixel of slack absorbs rounding in the division by the scale.
bool TextPainter::fits(const Face& f, float width, float height) const {
    const auto& lines = layout_.lines();
    // The last line counts its height, not its skip: three lines with skip 20 and height 18 take
    // 58.
    const float block = static_cast<float>(f.lineSkip * (static_cast<int>(lines.size()) - 1) + f.height);
    if (block > height + 0.5f) return false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].width > width + 0.5f) return false;
        // A word broken in two: the next line goes on where this one stopped.
        if (i + 1 < lines.size() && lines[i + 1].begin == lines[i].end) return false;
    }
    return true;
}

// How far a single overlong line is moved left to show the character at `keepInView`, or -1 when
// nothing scrolls. Zero is a real answer: the line is scrolled but stands at its start.
float TextPainter::scrollOf(SDL_Renderer* r, Face& f, const Text& t, float width) {
    const auto& lines = layout_.lines();
    if (t.wrap || t.keepInView == Text::kNone || lines.size() != 1 || lines[0].width <= width + 0.5f) return -1;
    const Line& line = lines[0];
    float at = 0, advance = 0;
    for (std::size_t i = line.begin; i < line.end && i <= t.keepInView; ++i) {
        const Glyph* g = atlas_.glyphOf(r, f, layout_.codepoints()[i]);
        // A missing glyph counts as zero wide here because add() does not advance for it either.
        advance = g ? static_cast<float>(g->advance) : 0;
        if (i < t.keepInView) at += advance;
    }
    // An index at or past the end means the end of the line, with no character to make room for.
    if (t.keepInView >= line.end) advance = 0;
    // Puts the character's right edge on the box's right edge: at 140, 10 wide, in a box of 100,
    // the shift is 50. The clamp leaves no gap at either end of the line.
    return std::clamp(at + advance - width, 0.0f, line.width - width);
}

// Returns null for an empty text, a size out of range or a face that cannot be had; callers then
// draw or measure nothing.
TextPainter::Face* TextPainter::fit(const Text& t, float width, float height, float pixelsPerUnit) {
    int px = static_cast<int>(std::lround(t.fontSize * pixelsPerUnit));
    if (px < 1 || px > kMaxPixelSize) return nullptr;
    layout_.decode(t.text);
    if (layout_.codepoints().empty()) return nullptr;
    // Without a minimum the starting size is also the least, so the loop below ends on its first
    // face.
    const int least = t.minFontSize > 0 ? std::max(1, static_cast<int>(std::lround(t.minFontSize * pixelsPerUnit))) : px;
    for (;; --px) {
        Face* f = atlas_.face(px);
        if (!f) return nullptr;
        layout_.layout(atlas_, *f, t.wrap ? width : 0);
        // The least size is taken even if the text still overflows. From 20 with a minimum of 14,
        // the sizes 20 down to 14 are tried, and `layout_` is left holding the lines of the one
        // returned.
        if (px <= least || fits(*f, width, height)) return f;
    }
}

bool TextPainter::measure(SDL_Renderer* r, const Text& t, const SDL_FRect& rect, Vec2 scale, float pixelsPerUnit,
                          Placed& out) {
    out = {};
    const float kx = scale.x, ky = scale.y;
    const float width = rect.w / kx, height = rect.h / ky;
    Face* f = fit(t, width, height, pixelsPerUnit);
    if (!f) return false;
    // The alignment counts across each row of a three by three grid, so 4 is column 1, row 1: the
    // centre.
    const int col = static_cast<int>(t.align) % 3;
    const int row = static_cast<int>(t.align) / 3;
    const auto& lines = layout_.lines();
    const auto& cps = layout_.codepoints();
    const float block = static_cast<float>(f->lineSkip * (static_cast<int>(lines.size()) - 1) + f->height);
    // Goes negative for a block taller than the box: 140 in 100 starts at -20 when centred,
    // spilling equally above and below.
    const float top = row == 0 ? 0 : (row == 1 ? (height - block) * 0.5f : height - block);
    float x0 = 1e30f, x1 = -1e30f;
    std::size_t paragraph = 0;  // first line of the paragraph being read
    const float shift = scrollOf(r, *f, t, width);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const float x = col == 0 ? 0 : (col == 1 ? (width - line.width) * 0.5f : width - line.width);
        if (shift >= 0) {
            x0 = 0;  // scrolled: what shows fills the box
            x1 = width;
        } else if (line.end > line.begin) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x + line.width);
        }
        std::string text;
        for (std::size_t k = line.begin; k < line.end; ++k) appendUtf8(text, cps[k]);
        out.lines.push_back(std::move(text));
        out.wrapped.push_back(false);
        // The next line starting exactly where this one ended means that a word was cut, as a
        // break at a space or '\n' skips one code point.
        if (i + 1 < lines.size() && lines[i + 1].begin == line.end) out.cut = true;
        const bool last = i + 1 == lines.size() || (lines[i + 1].begin > 0 && cps[lines[i + 1].begin - 1] == U'\n');
        if (last) {
            // Marks every line of a paragraph that took more than one. "one\ntwo three", broken
            // after "two", gives false, true, true.
            if (i > paragraph)
                for (std::size_t k = paragraph; k <= i; ++k) out.wrapped[k] = true;
            paragraph = i + 1;
        }
    }
    // The bounds start inside out and stay so when no line has anything but spaces. The text still
    // counts as measured, with an empty `ink`.
    if (x1 < x0) return true;
    // The height is that of the whole block of lines, not of the glyphs' own pixels.
    out.ink = {rect.x + x0 * kx, rect.y + top * ky, (x1 - x0) * kx, block * ky};
    return true;
}

// Returns the bounds of the quads queued for this text, or an empty rectangle if there were none.
// Nothing reaches the renderer's target until flush().
SDL_FRect TextPainter::add(SDL_Renderer* r, const Text& t, const SDL_FRect& rect, Vec2 scale, float pixelsPerUnit,
                           float alpha) {
    const float kx = scale.x, ky = scale.y;
    const float width = rect.w / kx, height = rect.h / ky;  // the rect at the text's own size
    Face* f = fit(t, width, height, pixelsPerUnit);
    if (!f) return {0, 0, 0, 0};
    // The queue may already hold other texts, so the bounds at the end are taken from here on.
    const std::size_t first = quads_.size();
    const int col = static_cast<int>(t.align) % 3;  // left, centre, right
    const int row = static_cast<int>(t.align) / 3;  // top, middle, bottom
    const float block = static_cast<float>(f->lineSkip * (static_cast<int>(layout_.lines().size()) - 1) + f->height);
    float y = row == 0 ? 0 : (row == 1 ? (height - block) * 0.5f : height - block);
    SDL_Color c = toSdl(t.color);
    if (alpha < 1) c.a = static_cast<Uint8>(std::lround(c.a * std::max(alpha, 0.0f)));
    const bool whole = kx == 1 && ky == 1;  // unscaled glyphs on whole pixels stay crisp
    const float shift = scrollOf(r, *f, t, width);
    for (const Line& line : layout_.lines()) {
        // A scrolled line ignores the alignment and starts left of the box by the shift.
        float x = shift >= 0 ? -shift : col == 0 ? 0 : (col == 1 ? (width - line.width) * 0.5f : width - line.width);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph* g = atlas_.glyphOf(r, *f, layout_.codepoints()[i]);
            if (!g) continue;
            // Scrolled, only the glyphs wholly inside the box are drawn.
            const bool outside = shift >= 0 && (x < -0.5f || x + static_cast<float>(g->advance) > width + 0.5f);
            // A glyph on no page has no picture to draw, but like one outside the box it still
            // moves x on below.
            if (g->page >= 0 && !outside) {
                float qx = rect.x + (x + g->dx) * kx, qy = rect.y + (y + g->dy) * ky;
                if (whole) {
                    // Rounding is left out for scaled text, where glyph sizes are no longer whole
                    // pixels and the rounding would make spacing uneven.
                    qx = std::round(qx);
                    qy = std::round(qy);
                }
                quads_.push_back({g->page, g->src, {qx, qy, g->src.w * kx, g->src.h * ky}, c});
            }
            x += static_cast<float>(g->advance);
        }
        y += static_cast<float>(f->lineSkip);
    }
    if (quads_.size() == first) return {0, 0, 0, 0};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (std::size_t i = first; i < quads_.size(); ++i) {
        const SDL_FRect& d = quads_[i].dst;
        x0 = std::min(x0, d.x);
        y0 = std::min(y0, d.y);
        x1 = std::max(x1, d.x + d.w);
        y1 = std::max(y1, d.y + d.h);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Glyphs new to the atlas since the last upload must reach the textures before any quad uses them.
// Quads are grouped by page, so where texts overlap, one on a later page covers one on an earlier
// page whatever the order of adding.
void TextPainter::flush(SDL_Renderer* r) {
    if (quads_.empty()) return;
    atlas_.upload();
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
            // The modulation stays with the texture, so it is set back to neutral for whoever
            // draws with the page next.
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
            continue;
        }
        vertices_.clear();
        indices_.clear();
        for (const Quad& q : quads_) {
            if (q.page != static_cast<int>(p)) continue;
            // SDL_RenderGeometry wants texture coordinates from 0 to 1, so atlas pixels are
            // divided by the page size.
            const float u0 = q.src.x / kPageSizeF, v0 = q.src.y / kPageSizeF;
            const float u1 = (q.src.x + q.src.w) / kPageSizeF, v1 = (q.src.y + q.src.h) / kPageSizeF;
            const int base = static_cast<int>(vertices_.size());
            vertices_.push_back({{q.dst.x, q.dst.y}, q.color, {u0, v0}});
            vertices_.push_back({{q.dst.x + q.dst.w, q.dst.y}, q.color, {u1, v0}});
            vertices_.push_back({{q.dst.x + q.dst.w, q.dst.y + q.dst.h}, q.color, {u1, v1}});
            vertices_.push_back({{q.dst.x, q.dst.y + q.dst.h}, q.color, {u0, v1}});
            // Two triangles sharing the diagonal from the top left to the bottom right corner.
            for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
        }
        if (!indices_.empty())
            SDL_RenderGeometry(r, tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                               static_cast<int>(indices_.size()));
    }
    quads_.clear();
}

}  // namespace af::detail
