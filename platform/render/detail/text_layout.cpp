/*
 * Turns UTF-8 into code points and breaks them into measured lines. decode() comes first, because
 * layout() reads the code points it left; layout() can then be repeated with other faces without
 * decoding again. Lines hold indices into the code points, so they are stale after a new decode()
 * until layout() runs.
 */
#include "platform/render/detail/text_layout.h"

#include <cstdint>

namespace af::detail {

void TextLayout::decode(const std::string& s) {
    codepoints_.clear();
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = byte(i);
        int n;
        char32_t cp;
        if (b < 0x80) {
            n = 0;
            cp = b;
        } else if ((b >> 5) == 6) {
            n = 1;
            cp = b & 0x1F;
        } else if ((b >> 4) == 14) {
            n = 2;
            cp = b & 0x0F;
        } else if ((b >> 3) == 30) {
            n = 3;
            cp = b & 0x07;
        } else {
            codepoints_.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + n < s.size();
        for (int k = 1; ok && k <= n; ++k) {
            ok = (byte(i + k) & 0xC0) == 0x80;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        if (!ok) {
            codepoints_.push_back(0xFFFD);
            // Only one byte is skipped, so what follows a broken sequence is still read: C3 41
            // gives U+FFFD and then "A".
            ++i;
            continue;
        }
        codepoints_.push_back(cp);
        i += static_cast<std::size_t>(n) + 1;
    }
}

void TextLayout::layout(GlyphAtlas& atlas, GlyphAtlas::Face& f, float wrapWidth) {
    lines_.clear();
    std::size_t begin = 0, lastSpace = SIZE_MAX;
    float width = 0;
    // The width is summed anew so that trailing spaces do not count in it.
    auto finish = [&](std::size_t end) {
        std::size_t e = end;
        float w = 0;
        while (e > begin && codepoints_[e - 1] == U' ') --e;
        for (std::size_t i = begin; i < e; ++i)
            w += static_cast<float>(atlas.advanceOf(f, codepoints_[i]));
        lines_.push_back({begin, e, w});
    };
    for (std::size_t i = 0; i < codepoints_.size(); ++i) {
        const char32_t cp = codepoints_[i];
        if (cp == U'\n') {
            finish(i);
            begin = i + 1;
            lastSpace = SIZE_MAX;
            width = 0;
            continue;
        }
        const float advance = static_cast<float>(atlas.advanceOf(f, cp));
        // Spaces may hang over the edge, and i > begin leaves at least one character on a line
        // however narrow the width.
        if (wrapWidth > 0 && cp != U' ' && width + advance > wrapWidth + 0.5f && i > begin) {
            if (lastSpace != SIZE_MAX) {
                finish(lastSpace);
                // The space at the break belongs to neither line, whereas a cut word continues at
                // the very index where the line ended. With room for four equal letters, "ab cd"
                // becomes "ab" and "cd".
                begin = lastSpace + 1;
            } else {
                finish(i);
                begin = i;
            }
            lastSpace = SIZE_MAX;
            width = 0;
            for (std::size_t k = begin; k < i; ++k)
                width += static_cast<float>(atlas.advanceOf(f, codepoints_[k]));
        }
        if (cp == U' ') lastSpace = i;
        width += advance;
    }
    // Runs even for no code points or after a final '\n', so there is always a last line, perhaps
    // empty.
    finish(codepoints_.size());
}

}  // namespace af::detail
