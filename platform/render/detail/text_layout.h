#pragma once
#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/render/detail/glyph_atlas.h"

namespace af::detail {

// A text as code points broken into lines, measured with the atlas's advances. Keeps its
// buffers from text to text, so that a steady frame allocates nothing.
class TextLayout {
public:
    struct Line {
        std::size_t begin, end;  // code points; trailing spaces left out
        float width;
    };

    // UTF-8 to code points; bytes that are not UTF-8 become U+FFFD.
    void decode(const std::string& s);
    // Greedy lines: '\n' breaks, and with a width words move to the next line (a word
    // wider than the line is cut where it overflows). Only measures: no glyph is rendered
    // for a size that is tried and not kept.
    void layout(GlyphAtlas& atlas, GlyphAtlas::Face& f, float wrapWidth);

    const std::vector<char32_t>& codepoints() const { return codepoints_; }
    const std::vector<Line>& lines() const { return lines_; }

private:
    std::vector<char32_t> codepoints_;
    std::vector<Line> lines_;
};

}  // namespace af::detail
