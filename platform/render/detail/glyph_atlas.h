#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace af::detail {

// The font's glyphs, each rendered once per pixel size and packed into a few shared
// textures (pages). Kept until it is told to forget them or the pages are full.
class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr float kPageSizeF = static_cast<float>(kPageSize);
    static constexpr int kMaxPixelSize = 400;

    struct Face {
        int px;
        TTF_Font* font;
        int lineSkip, height, ascent;
    };
    struct Glyph {
        int page = -1;  // -1: nothing to draw (a space)
        SDL_Rect src{0, 0, 0, 0};
        int advance = 0;
        int dx = 0, dy = 0;  // where the rendered cell starts, from the pen and the line top
    };

    ~GlyphAtlas() { clear(); }

    bool open(std::string& error);

    // Forgets the glyphs and their pages; the faces stay open.
    void clearGlyphs();
    void clear();
    // Forgets the glyphs when the atlas filled up during the last frame; true when it did.
    bool beginFrame();

    Face* face(int px);
    // Null when the atlas is full: that glyph waits for the next frame.
    const Glyph* glyphOf(SDL_Renderer* r, Face& f, char32_t cp);

    std::size_t pageCount() const { return pages_.size(); }
    SDL_Texture* pageTexture(std::size_t page) const { return pages_[page].texture; }

    unsigned long long glyphsRendered() const { return rendered_; }
    std::size_t glyphsCached() const { return glyphs_.size(); }

private:
    static constexpr int kMaxPages = 8;

    struct Page {
        SDL_Texture* texture = nullptr;
        int x = 1, y = 1, rowHeight = 0;  // the shelf being filled
    };

    bool place(SDL_Renderer* r, SDL_Surface& s, Glyph& g);

    bool full_ = false;
    std::string path_;
    std::vector<Face> faces_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<Page> pages_;
    std::vector<unsigned char> blank_;
    unsigned long long rendered_ = 0;
};

}  // namespace af::detail
