#include "platform/render/detail/glyph_atlas.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/folders.h"
#include "platform/render/detail/sdl_util.h"
#include "platform/render/renderer.h"

namespace af::detail {

namespace {

// The font file's bytes, read once a process and shared by every atlas that opens it;
// null with a reason when it cannot be read.
std::shared_ptr<const std::vector<unsigned char>> fontBytes(const std::string& path, std::string& error) {
    static std::string readPath;
    static std::shared_ptr<const std::vector<unsigned char>> read;
    if (read && readPath == path) return read;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + path;
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    if (in.bad() || bytes->empty()) {
        error = "cannot read the font " + path;
        return nullptr;
    }
    readPath = path;
    read = std::move(bytes);
    return read;
}

// A glyph's cell and the pixel around it: the filtering of its edges reads that far.
SDL_Rect withBorder(const SDL_Rect& r, int size) {
    const int x0 = std::max(0, r.x - 1), y0 = std::max(0, r.y - 1);
    const int x1 = std::min(size, r.x + r.w + 1), y1 = std::min(size, r.y + r.h + 1);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool GlyphAtlas::open(std::string& error) {
    // The game's data folder names the font it ships with (a link to the system's copy in
    // a package); a tree without one falls back on the system's copy itself.
    path_ = dataFile(Renderer::kFontFile);
    if (path_.empty()) path_ = Renderer::kFontPath;
    bytes_ = fontBytes(path_, error);
    if (!bytes_) return false;
    constexpr int kFirstPx = 32;
    font_ = TTF_OpenFontRW(SDL_RWFromConstMem(bytes_->data(), static_cast<int>(bytes_->size())), 1, kFirstPx);
    fontPx_ = kFirstPx;
    if (!font_ || !face(kFirstPx)) {
        error = "cannot open the font " + path_ + ": " + TTF_GetError();
        if (font_) TTF_CloseFont(font_);
        font_ = nullptr;
        fontPx_ = 0;
        bytes_.reset();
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
    copy_.reset();
    unsent_ = {0, 0, 0, 0};
}

void GlyphAtlas::clear() {
    clearGlyphs();
    faces_.clear();
    if (font_) TTF_CloseFont(font_);
    font_ = nullptr;
    fontPx_ = 0;
    bytes_.reset();
}

bool GlyphAtlas::beginFrame() {
    if (!full_) return false;
    clearGlyphs();
    full_ = false;
    return true;
}

bool GlyphAtlas::sizeTo(const Face& f) {
    if (fontPx_ == f.px) return true;
    if (TTF_SetFontSize(font_, f.px) != 0) return false;
    fontPx_ = f.px;
    return true;
}

GlyphAtlas::Face* GlyphAtlas::face(int px) {
    for (auto& f : faces_)
        if (f.px == px) return &f;
    if (!font_ || !sizeTo({px, 0, 0, 0})) return nullptr;
    faces_.push_back({px, TTF_FontLineSkip(font_), TTF_FontHeight(font_), TTF_FontAscent(font_)});
    return &faces_.back();
}

GlyphAtlas::Glyph& GlyphAtlas::entry(const Face& f, char32_t cp) {
    const std::uint64_t key = (static_cast<std::uint64_t>(f.px) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    int minx, maxx, miny, maxy;
    if (!sizeTo(f) || TTF_GlyphMetrics32(font_, cp, &minx, &maxx, &miny, &maxy, &g.advance) != 0) {
        g.advance = 0;
    } else {
        // A glyph rendered alone starts where its ink does when that is left of the
        // pen or above the ascent; box-drawing strokes reach past their cells to join.
        g.dx = std::min(0, minx);
        g.dy = -std::max(0, maxy - f.ascent);
    }
    g.rendered = cp == U' ';  // a space has nothing to draw
    return glyphs_.emplace(key, g).first->second;
}

int GlyphAtlas::advanceOf(const Face& f, char32_t cp) {
    if (cp < 0x20 || cp == 0x7F) cp = U' ';  // controls take a blank cell
    return entry(f, cp).advance;
}

const GlyphAtlas::Glyph* GlyphAtlas::glyphOf(SDL_Renderer* r, Face& f, char32_t cp) {
    if (cp < 0x20 || cp == 0x7F) cp = U' ';
    Glyph& g = entry(f, cp);
    if (g.rendered) return &g;
    if (full_) return nullptr;
    ++rendered_;
    SDL_Surface* s = sizeTo(f) ? TTF_RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255}) : nullptr;
    if (s) {
        const bool placed = place(r, *s, g);
        SDL_FreeSurface(s);
        if (!placed) {
            full_ = true;  // cleared at the next frame; this one goes without
            return nullptr;
        }
    }
    g.rendered = true;
    return &g;
}

void GlyphAtlas::upload() {
    if (unsent_.w <= 0 || pages_.empty()) return;
    const Uint32* from = copy_.get() + static_cast<std::size_t>(unsent_.y) * kPageSize + unsent_.x;
    if (SDL_UpdateTexture(pages_.back().texture, &unsent_, from, kPageSize * 4) != 0) logSdl("glyph atlas");
    unsent_ = {0, 0, 0, 0};
}

bool GlyphAtlas::startPage(SDL_Renderer* r) {
    if (static_cast<int>(pages_.size()) >= kMaxPages) return false;
    upload();  // what the last page still lacks, before its copy goes
    Page page;
    // Left as the device makes it: only what is sent from the copy (zero around every
    // glyph) is ever read.
    page.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
    if (!page.texture) {
        logSdl("glyph atlas");
        return false;
    }
    // Zeroed pages straight from the system: what no glyph reaches costs nothing.
    copy_.reset(static_cast<Uint32*>(std::calloc(static_cast<std::size_t>(kPageSize) * kPageSize, sizeof(Uint32))));
    if (!copy_) {
        destroy(page.texture);
        return false;
    }
    SDL_SetTextureScaleMode(page.texture, SDL_ScaleModeLinear);
    pages_.push_back(page);
    return true;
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
                for (int y = 0; y < h; ++y)
                    std::memcpy(copy_.get() + static_cast<std::size_t>(p.y + y) * kPageSize + p.x,
                                static_cast<const Uint8*>(s.pixels) + (y0 + y) * s.pitch + x0 * 4,
                                static_cast<std::size_t>(w) * 4);
                const SDL_Rect cell = withBorder(g.src, kPageSize);
                if (unsent_.w <= 0) {
                    unsent_ = cell;
                } else {
                    SDL_Rect both;
                    SDL_UnionRect(&unsent_, &cell, &both);
                    unsent_ = both;
                }
                p.x += w + 1;
                p.rowHeight = std::max(p.rowHeight, h);
                return true;
            }
        }
        if (!startPage(r)) return false;
    }
    return false;
}

}  // namespace af::detail
