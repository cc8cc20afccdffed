#include "platform/render/layout_check.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/object.h"

namespace af {

namespace {

using Rect = UiRect::Rect;
using Piece = Renderer::UiPiece;

// Glyph cells round to whole pixels; a unit of slack keeps rounding from counting.
constexpr float kSlack = 1.0f;
// A text keeps this much room from the sides of the box it sits on.
constexpr float kMargin = 3.0f;
// A box at least this opaque hides what lies under it.
constexpr float kOpaque = 0.9f;
// A wrapped line of one word narrower than this share of its box reads as left behind.
constexpr float kLoneShare = 0.4f;

bool inside(const Rect& in, const Rect& out) {
    return in.x >= out.x - kSlack && in.y >= out.y - kSlack && in.x + in.w <= out.x + out.w + kSlack &&
           in.y + in.h <= out.y + out.h + kSlack;
}

bool meet(const Rect& a, const Rect& b, Rect& common) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 - x0 <= kSlack || y1 - y0 <= kSlack) return false;
    common = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

bool covers(const Rect& big, const Rect& small) {
    return small.x >= big.x && small.y >= big.y && small.x + small.w <= big.x + big.w &&
           small.y + small.h <= big.y + big.h;
}

bool isAncestor(const std::vector<Piece>& pieces, int ancestor, int of) {
    for (int p = pieces[of].parent; p >= 0; p = pieces[p].parent)
        if (p == ancestor) return true;
    return false;
}

std::string show(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.0f,%.0f %.0fx%.0f)", r.x, r.y, r.w, r.h);
    return buf;
}

// Something drawn after `lower` and up to `upper` (its own boxes included) that hides `where`.
bool hidden(const std::vector<Piece>& pieces, int lower, int upper, const Rect& where) {
    for (int k = lower + 1; k <= upper; ++k)
        if (pieces[k].image && pieces[k].alpha >= kOpaque && covers(pieces[k].area, where) &&
            !isAncestor(pieces, k, lower))
            return true;
    return false;
}

int wordsIn(const std::string& line) {
    int n = 0;
    bool in = false;
    for (char c : line) {
        const bool space = c == ' ';
        if (!space && !in) ++n;
        in = !space;
    }
    return n;
}

std::size_t codePoints(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The nearest ancestor that draws a box: the one the text is seen to sit on.
int boxUnder(const std::vector<Piece>& pieces, int i) {
    for (int p = pieces[i].parent; p >= 0; p = pieces[p].parent)
        if (pieces[p].image && pieces[p].alpha > 0.05f) return p;
    return -1;
}

bool fullScreen(const Rect& r) { return r.w >= Renderer::kCanvasWidth - 1 && r.h >= Renderer::kCanvasHeight - 1; }

}  // namespace

std::string objectPath(const SceneObject& o) {
    return o.parent() ? objectPath(*o.parent()) + "/" + o.name() : o.name();
}

std::vector<std::string> layoutFaults(const std::vector<Piece>& pieces) {
    std::vector<std::string> faults;
    const Rect screen{0, 0, Renderer::kCanvasWidth, Renderer::kCanvasHeight};
    auto name = [&](int i) { return objectPath(*pieces[i].object); };
    auto quoteOf = [&](int i) {
        std::string s;
        for (const auto& l : pieces[i].lines) s += (s.empty() ? "" : " / ") + l;
        return " \"" + s + "\"";
    };
    for (int i = 0, n = static_cast<int>(pieces.size()); i < n; ++i) {
        const Piece& t = pieces[i];
        if (!t.text) continue;
        if (t.cut) faults.push_back(name(i) + ": a word is broken, wider than its box" + quoteOf(i));
        if (!inside(t.ink, t.area))
            faults.push_back(name(i) + ": text " + show(t.ink) + " outside its box " + show(t.area) + quoteOf(i));
        else if (const int box = boxUnder(pieces, i); box >= 0 && !inside(t.ink, pieces[box].area))
            faults.push_back(name(i) + ": text " + show(t.ink) + " outside " + name(box) + " " +
                             show(pieces[box].area) + quoteOf(i));
        else if (box >= 0 && (t.ink.x < pieces[box].area.x + kMargin ||
                              t.ink.x + t.ink.w > pieces[box].area.x + pieces[box].area.w - kMargin))
            faults.push_back(name(i) + ": text " + show(t.ink) + " touches the side of " + name(box) + " " +
                             show(pieces[box].area) + quoteOf(i));
        if (!inside(t.ink, screen)) faults.push_back(name(i) + ": text " + show(t.ink) + " off the screen");
        std::size_t longest = 1;
        for (const auto& l : t.lines) longest = std::max(longest, codePoints(l));
        for (std::size_t l = 1; l < t.lines.size(); ++l) {
            // One word on a wrapped line, much shorter than the others: left alone there.
            if (t.wrapped[l] && wordsIn(t.lines[l]) == 1 &&
                static_cast<float>(codePoints(t.lines[l])) < kLoneShare * static_cast<float>(longest))
                faults.push_back(name(i) + ": a wrapped line holds one word, \"" + t.lines[l] + "\"" + quoteOf(i));
        }
        for (int j = 0; j < i; ++j) {
            const Piece& u = pieces[j];
            Rect common;
            if (u.text && meet(u.ink, t.ink, common) && !hidden(pieces, j, i, common))
                faults.push_back(name(i) + ": text over the text of " + name(j) + quoteOf(i) + " on" + quoteOf(j));
            else if (!u.text && u.image && u.alpha > 0.05f && !fullScreen(u.area) && !isAncestor(pieces, j, i) &&
                     meet(u.area, t.ink, common) && !hidden(pieces, j, i, common))
                faults.push_back(name(i) + ": text over " + name(j) + " " + show(u.area) + quoteOf(i));
        }
    }
    return faults;
}

}  // namespace af
