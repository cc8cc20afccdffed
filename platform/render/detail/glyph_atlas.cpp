#include "platform/render/detail/glyph_atlas.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/folders.h"
#include "platform/render/detail/sdl_util.h"
#include "platform/render/renderer.h"

namespace af::detail {

bool GlyphAtlas::open(std::string& error) {
    // The game's data folder names the font it ships with (a link to the system's copy in
    // a package); a tree without one falls back on the system's copy itself.
    path_ = dataFile(Renderer::kFontFile);
    if (path_.empty()) path_ = Renderer::kFontPath;
    if (!face(32)) {
        error = "cannot open the font " + path_ + ": " + TTF_GetError();
        return false;
    }
    static std::string told;  // once a process, not once a canvas
    if (told != path_) Log::write("render: font " + (told = path_));
    return true;
}

void GlyphAtlas::clearGlyphs() {
    for (auto& p : pages_) destroy(p.texture);
    pages_.clear();
    glyphs_.clear();
}

void GlyphAtlas::clear() {
    clearGlyphs();
    for (auto& f : faces_) TTF_CloseFont(f.font);
    faces_.clear();
}

bool GlyphAtlas::beginFrame() {
    if (!full_) return false;
    clearGlyphs();
    full_ = false;
    return true;
}

GlyphAtlas::Face* GlyphAtlas::face(int px) {
    for (auto& f : faces_)
        if (f.px == px) return &f;
    TTF_Font* font = TTF_OpenFont(path_.c_str(), px);
    if (!font) return nullptr;
    faces_.push_back({px, font, TTF_FontLineSkip(font), TTF_FontHeight(font), TTF_FontAscent(font)});
    return &faces_.back();
}

const GlyphAtlas::Glyph* GlyphAtlas::glyphOf(SDL_Renderer* r, Face& f, char32_t cp) {
    if (cp < 0x20 || cp == 0x7F) cp = U' ';  // controls take a blank cell
    const std::uint64_t key = (static_cast<std::uint64_t>(f.px) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    if (full_) return nullptr;
    Glyph g;
    int minx, maxx, miny, maxy;
    if (TTF_GlyphMetrics32(f.font, cp, &minx, &maxx, &miny, &maxy, &g.advance) != 0) {
        g.advance = 0;
    } else {
        // A glyph rendered alone starts where its ink does when that is left of the
        // pen or above the ascent; box-drawing strokes reach past their cells to join.
        g.dx = std::min(0, minx);
        g.dy = -std::max(0, maxy - f.ascent);
    }
    if (cp != U' ') {
        ++rendered_;
        if (SDL_Surface* s = TTF_RenderGlyph32_Blended(f.font, cp, SDL_Color{255, 255, 255, 255})) {
            if (!place(r, *s, g)) {
                SDL_FreeSurface(s);
                full_ = true;  // cleared at the next frame; this one goes without
                return nullptr;
            }
            SDL_FreeSurface(s);
        }
    }
    return &glyphs_.emplace(key, g).first->second;
}

// Shelf packing with a pixel between glyphs, so that filtering never bleeds.
// Only the inked part of the cell is kept: fewer pixels to blend when drawing.
bool GlyphAtlas::place(SDL_Renderer* r, SDL_Surface& s, Glyph& g) {
    if (s.format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(&s)) return true;  // not expected
    int x0 = s.w, y0 = s.h, x1 = -1, y1 = -1;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) return true;  // blank
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (w + 2 > kPageSize || h + 2 > kPageSize) return true;  // too big to keep: not drawn
    const void* ink = static_cast<const Uint8*>(s.pixels) + y0 * s.pitch + x0 * 4;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!pages_.empty()) {
            Page& p = pages_.back();
            if (p.x + w + 1 > kPageSize) {
                p.x = 1;
                p.y += p.rowHeight + 1;
                p.rowHeight = 0;
            }
            if (p.y + h + 1 <= kPageSize) {
                g.page = static_cast<int>(pages_.size()) - 1;
                g.src = {p.x, p.y, w, h};
                g.dx += x0;
                g.dy += y0;
                SDL_UpdateTexture(p.texture, &g.src, ink, s.pitch);
                p.x += w + 1;
                p.rowHeight = std::max(p.rowHeight, h);
                return true;
            }
        }
        if (static_cast<int>(pages_.size()) >= kMaxPages) return false;
        Page page;
        page.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
        if (!page.texture) {
            logSdl("glyph atlas");
            return false;
        }
        blank_.assign(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 0);
        SDL_UpdateTexture(page.texture, nullptr, blank_.data(), kPageSize * 4);
        blank_.clear();
        blank_.shrink_to_fit();
        SDL_SetTextureScaleMode(page.texture, SDL_ScaleModeLinear);
        pages_.push_back(page);
    }
    return false;
}

}  // namespace af::detail
