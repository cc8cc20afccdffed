#pragma once
#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/components.h"
#include "platform/render/detail/glyph_atlas.h"
#include "platform/render/detail/text_layout.h"

namespace af::detail {

// Text from a glyph atlas: each glyph is rendered once per pixel size into a shared
// texture, and every text of the frame becomes quads of it, drawn in one call. A steady
// frame renders no glyph and allocates nothing; colour and alpha ride on the vertices.
class TextPainter {
public:
    void setSoftware(bool software) { software_ = software; }

    bool open(std::string& error) { return atlas_.open(error); }

    // Forgets the atlas (the canvas changed size, or the atlas is full).
    void clearGlyphs() {
        atlas_.clearGlyphs();
        quads_.clear();
    }

    void clear() {
        quads_.clear();
        atlas_.clear();
    }

    void beginFrame() {
        if (atlas_.beginFrame()) quads_.clear();
    }

    // Lays `t` out in `rect` (pixels), its own size `scale` times smaller, and queues it.
    // `alpha` scales the text's own (a fading group's). Gives the box around the glyphs
    // queued, of no size when none were.
    SDL_FRect add(SDL_Renderer* r, const Text& t, const SDL_FRect& rect, Vec2 scale, float pixelsPerUnit,
                  float alpha = 1);
    // Takes back what was queued since queued() said `from`.
    std::size_t queued() const { return quads_.size(); }
    void unqueue(std::size_t from) { quads_.resize(from); }

    // Where `t`'s lines land in `rect` (pixels) as add() would place them.
    struct Placed {
        SDL_FRect ink{0, 0, 0, 0};  // pixels; empty for an empty text
        std::vector<std::string> lines;
        std::vector<bool> wrapped;
        bool cut = false;
    };
    bool measure(SDL_Renderer* r, const Text& t, const SDL_FRect& rect, Vec2 scale, float pixelsPerUnit, Placed& out);

    bool pending() const { return !quads_.empty(); }
    // A glyph was left out of this frame's texts (the atlas filled up): the next frame
    // has to draw them again even if nothing else changed.
    bool incomplete() const { return atlas_.full(); }

    // Draws what was queued, page by page in the order queued.
    void flush(SDL_Renderer* r);

    unsigned long long glyphsRendered() const { return atlas_.glyphsRendered(); }
    std::size_t glyphsCached() const { return atlas_.glyphsCached(); }

private:
    static constexpr float kPageSizeF = GlyphAtlas::kPageSizeF;
    static constexpr int kMaxPixelSize = GlyphAtlas::kMaxPixelSize;

    using Face = GlyphAtlas::Face;
    using Glyph = GlyphAtlas::Glyph;
    using Line = TextLayout::Line;

    struct Quad {
        int page;
        SDL_Rect src;
        SDL_FRect dst;
        SDL_Color color;
    };

    // Lays `t` out at the largest pixel size that fits its box, within its limits; null
    // when it cannot be drawn.
    Face* fit(const Text& t, float width, float height, float pixelsPerUnit);
    bool fits(const Face& f, float width, float height) const;
    // How far a one-line text that keeps a code point in view is moved left; -1 when it
    // is not scrolled (it fits, or keeps nothing in view).
    float scrollOf(SDL_Renderer* r, Face& f, const Text& t, float width);

    bool software_ = false;
    GlyphAtlas atlas_;
    TextLayout layout_;
    std::vector<Quad> quads_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace af::detail
