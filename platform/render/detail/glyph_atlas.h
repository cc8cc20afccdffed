#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace af::detail {

// The font's glyphs, each rendered once per pixel size and packed into a few shared
// textures (pages). Kept until it is told to forget them or the pages are full. The font
// is opened once, from bytes read once a process, and set to each pixel size in turn.
// Glyphs are packed into a copy of the page being filled, which goes to the texture in
// one piece before texts are drawn: a device upload per glyph stalls a frame's drawing.
class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr float kPageSizeF = static_cast<float>(kPageSize);
    static constexpr int kMaxPixelSize = 400;

    struct Face {
        int px;
        int lineSkip, height, ascent;
    };
    struct Glyph {
        int page = -1;  // -1: nothing to draw (a space, or not rendered yet)
        SDL_Rect src{0, 0, 0, 0};
        int advance = 0;
        int dx = 0, dy = 0;  // where the rendered cell starts, from the pen and the line top
        bool rendered = false;
    };

    ~GlyphAtlas() { clear(); }

    bool open(std::string& error);

    // Forgets the glyphs and their pages; the font stays open.
    void clearGlyphs();
    void clear();
    // Forgets the glyphs when the atlas filled up during the last frame; true when it did.
    bool beginFrame();
    // Filled up this frame: some glyph was left out of it.
    bool full() const { return full_; }

    Face* face(int px);
    // How far the pen moves past `cp`; measuring renders nothing.
    int advanceOf(const Face& f, char32_t cp);
    // Null when the atlas is full: that glyph waits for the next frame.
    const Glyph* glyphOf(SDL_Renderer* r, Face& f, char32_t cp);
    // Sends the glyphs packed since the last call to their page; before drawing from it.
    void upload();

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
    struct FreeBytes {
        void operator()(Uint32* p) const { std::free(p); }
    };

    bool sizeTo(const Face& f);
    Glyph& entry(const Face& f, char32_t cp);
    bool place(SDL_Renderer* r, SDL_Surface& s, Glyph& g);
    bool startPage(SDL_Renderer* r);

    bool full_ = false;
    std::string path_;
    std::shared_ptr<const std::vector<unsigned char>> bytes_;  // what the font reads from
    TTF_Font* font_ = nullptr;
    int fontPx_ = 0;
    std::vector<Face> faces_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<Page> pages_;
    // The last page's pixels (zero where nothing is), and the part not yet sent to it.
    std::unique_ptr<Uint32, FreeBytes> copy_;
    SDL_Rect unsent_{0, 0, 0, 0};
    unsigned long long rendered_ = 0;
};

}  // namespace af::detail
