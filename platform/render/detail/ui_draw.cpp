// The screen-space UI: images, raw images and texts in the UI tree's order.
#include <algorithm>
#include <cmath>

#include "platform/render/detail/renderer_impl.h"

namespace af {

using detail::outward;
using detail::toSdl;
using detail::unite;

void Renderer::Impl::gatherUi() {
    ui.build();
    uiAlpha.clear();
    for (const auto& node : ui.nodes()) {
        float alpha = 1;
        for (const SceneObject* up = &node.rect->object(); up; up = up->parent())
            if (const UiGroup* g = up->get<UiGroup>()) alpha *= g->alpha;
        uiAlpha.push_back(alpha);
    }
}

namespace {

// The pixels a raw image is clipped to.
SDL_Rect rawClip(const SDL_FRect& r) {
    // The edges are rounded, not the width, so that neighbours sharing an edge leave no gap. With
    // x 10.4 and w 5.2 the edges go to 10 and 16, six pixels; rounding the width would give five
    // and end at 15, a pixel short of a neighbour starting at 15.6.
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.x + r.w)) - static_cast<int>(std::lround(r.x)),
            static_cast<int>(std::lround(r.y + r.h)) - static_cast<int>(std::lround(r.y))};
}

}  // namespace

// After gatherUi().
void Renderer::Impl::drawUi(const SDL_Rect* only) {
    // With `only` null the whole UI is drawn and the marks are built anew; otherwise the marks are
    // read to redraw what touches that rectangle, so they must match the nodes index for index.
    // nodeKeys has to be filled beforehand, with one key more than there are nodes.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    const auto& nodes = ui.nodes();
    // One more than the nodes: the last mark stands for the focus ring.
    if (!only) marks.assign(nodes.size() + 1, UiMark{});
    uiClip = only;
    if (only) SDL_RenderSetClipRect(sdl, only);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& node = nodes[i];
        const SceneObject& o = node.rect->object();
        if (only && !SDL_HasIntersection(&marks[i].drawn, only)) continue;
        UiMark& mark = marks[i];
        if (!only) {
            mark.object = &o;
            mark.key = nodeKeys[i];
        }
        const SDL_FRect r{node.area.x * scale, (Renderer::kCanvasHeight - node.area.y - node.area.h) * scale,
                          node.area.w * scale, node.area.h * scale};
        const float alpha = uiAlpha[i];
        // A node faded out entirely has its object and key marked in a full pass, but gets no
        // drawn box.
        if (alpha <= 0) continue;
        const Image* img = o.get<Image>();
        const RawImage* raw = o.get<RawImage>();
        if ((img || raw) && text.pending()) text.flush(sdl);  // texts below stay below
        groupAlpha = alpha;
        if (img) drawImage(*img, r);
        if (raw) drawRawImage(*raw, r);
        SDL_FRect ink{0, 0, 0, 0};
        if (const Text* t = o.get<Text>()) ink = drawText(*t, node, r);
        if (!only) mark.drawn = nodeBounds(node, r, ink, mark.stretched);
    }
    // Texts still queued must go out before the ring, which lies on top, and before the clip is
    // lifted below.
    text.flush(sdl);
    if (!only) marks.back() = {nullptr, nodeKeys.back(), focusRingBounds(), false};
    if (!only || SDL_HasIntersection(&marks.back().drawn, only)) drawFocusRing();
    if (only) SDL_RenderSetClipRect(sdl, nullptr);
    uiClip = nullptr;
}

// The pixels a node touches, as the union of its image, raw image and glyphs. `stretched` is set
// when a texture is drawn or the text is scaled; a plain colour fill leaves it false.
SDL_Rect Renderer::Impl::nodeBounds(const UiTree::Node& node, const SDL_FRect& r, const SDL_FRect& ink,
                                    bool& stretched) const {
    const SceneObject& o = node.rect->object();
    SDL_Rect b{0, 0, 0, 0};
    stretched = false;
    if (const Image* img = o.get<Image>()) {
        b = outward(r);
        stretched = img->texture != nullptr;
    }
    if (o.get<RawImage>()) {
        b = unite(b, outward(r));
        const SDL_Rect clip = rawClip(r);
        // A pixel more on each side than the clip: 20x20 at (10,10) becomes 22x22 at (9,9).
        b = unite(b, {clip.x - 1, clip.y - 1, clip.w + 2, clip.h + 2});
        stretched = true;
    }
    if (ink.w > 0 && ink.h > 0) {
        b = unite(b, outward(ink));
        if (std::fabs(node.scale.x) != 1 || std::fabs(node.scale.y) != 1) stretched = true;
    }
    return b;
}

// The bounds drawUi() would mark for node `i`, without drawing it. Where the glyphs land is known
// only by laying them out, so the text is queued, measured and taken back. It needs uiAlpha from
// gatherUi() and overwrites groupAlpha.
SDL_Rect Renderer::Impl::nodeBoundsAlone(std::size_t i, bool& stretched) {
    const auto& node = ui.nodes()[i];
    const SceneObject& o = node.rect->object();
    stretched = false;
    if (uiAlpha[i] <= 0) return {0, 0, 0, 0};
    const SDL_FRect r{node.area.x * scale, (Renderer::kCanvasHeight - node.area.y - node.area.h) * scale,
                      node.area.w * scale, node.area.h * scale};
    SDL_FRect ink{0, 0, 0, 0};
    if (const Text* t = o.get<Text>()) {
        const std::size_t from = text.queued();
        groupAlpha = uiAlpha[i];
        ink = drawText(*t, node, r);
        text.unqueue(from);
    }
    return nodeBounds(node, r, ink, stretched);
}

// Gives four strips around the focused node, in pixels; false, with `edges` untouched, when
// nothing has focus or the focused object has no node in the tree.
bool Renderer::Impl::focusRing(SDL_FRect edges[4]) const {
    const SceneObject* f = engine.input().uiFocus();
    if (!f) return false;
    for (const auto& node : ui.nodes()) {
        if (&node.rect->object() != f) continue;
        // The thickness follows the scale but stays at three pixels or more: at scale 0.5 it is 3,
        // not 2, while the gap shrinks to 1.5.
        const float t = std::max(3.0f, 4 * scale), gap = 3 * scale;
        const float x = node.area.x * scale - gap, w = node.area.w * scale + 2 * gap;
        const float y = (Renderer::kCanvasHeight - node.area.y - node.area.h) * scale - gap, h = node.area.h * scale + 2 * gap;
        // The top and bottom strips take the corners and the side strips fit between them, so none
        // overlap. At scale 1, a box at x 100, 50 wide, gives x 97 and w 56: the top strip runs
        // from 93 to 157, the right one from 153 to 157.
        edges[0] = {x - t, y - t, w + 2 * t, t};
        edges[1] = {x - t, y + h, w + 2 * t, t};
        edges[2] = {x - t, y, t, h};
        edges[3] = {x + w, y, t, h};
        return true;
    }
    return false;
}

// The union also takes in the space inside the ring, so a partial redraw anywhere within it draws
// the ring again. Without a ring it is of no size.
SDL_Rect Renderer::Impl::focusRingBounds() const {
    SDL_FRect edges[4];
    SDL_Rect b{0, 0, 0, 0};
    if (focusRing(edges))
        for (const SDL_FRect& e : edges) b = unite(b, outward(e));
    return b;
}

// Bright and thick enough to find at a glance on every panel colour.
void Renderer::Impl::drawFocusRing() {
    SDL_FRect edges[4];
    if (!focusRing(edges)) return;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 255, 214, 64, 255);
    SDL_RenderFillRectsF(sdl, edges, 4);
    // Back to blending, which drawUi() sets once at its start and later drawing counts on.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

void Renderer::Impl::drawImage(const Image& img, const SDL_FRect& r) {
    SDL_Color c = toSdl(img.color);
    // The group's fade multiplies the image's own alpha: 200 at 0.5 becomes 100.
    if (groupAlpha < 1) c.a = static_cast<Uint8>(std::lround(c.a * groupAlpha));
    if (c.a == 0) return;
    if (img.texture) {
        SDL_Texture* tex = backendOf(*img.texture);
        if (!tex) return;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        // Colour and alpha stay with the texture between copies, so they are set before each one;
        // otherwise an image sharing it would show the last one's tint.
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyF(sdl, tex, nullptr, &r);
        return;
    }
    // An opaque fill replaces what is below, so it can go without blending.
    SDL_SetRenderDrawBlendMode(sdl, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(sdl, &r);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

// The uv rectangle (origin bottom-left) is cut at whole texture repeats. Each piece is
// copied as whole texels placed where their uv puts them and clipped to the rectangle,
// so fractional offsets scroll smoothly on every backend.
void Renderer::Impl::drawRawImage(const RawImage& img, const SDL_FRect& r) {
    if (!img.texture) return;
    SDL_Color c = toSdl(img.color);
    if (groupAlpha < 1) c.a = static_cast<Uint8>(std::lround(c.a * groupAlpha));
    if (c.a == 0 || r.w <= 0 || r.h <= 0) return;
    SDL_Texture* tex = backendOf(*img.texture);
    if (!tex) return;
    const auto& uv = img.uvRect;
    if (uv.w == 0 || uv.h == 0) return;
    const float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
    // A negative uv width or height mirrors the image. The sorted bounds serve for cutting; u0 to
    // v1 keep their direction for placing.
    float uLo = std::min(u0, u1), uHi = std::max(u0, u1), vLo = std::min(v0, v1), vHi = std::max(v0, v1);
    // Without repeat only 0 to 1 holds picture; the parts of the rectangle beyond it stay undrawn.
    if (!img.texture->repeat) {
        uLo = std::max(uLo, 0.0f);
        vLo = std::max(vLo, 0.0f);
        uHi = std::min(uHi, 1.0f);
        vHi = std::min(vHi, 1.0f);
        if (uLo >= uHi || vLo >= vHi) return;
    }
    // The whole repeats touched: u from 0.25 to 1.75 gives columns 0 and 1.
    const int iLo = static_cast<int>(std::floor(uLo)), iHi = static_cast<int>(std::ceil(uHi));
    const int jLo = static_cast<int>(std::floor(vLo)), jHi = static_cast<int>(std::ceil(vHi));
    constexpr long long kMaxPieces = 4096;
    // A uv rectangle spanning too many repeats draws nothing rather than stalling the frame. The
    // product is taken in long long so that it cannot overflow an int.
    if (static_cast<long long>(iHi - iLo) * (jHi - jLo) > kMaxPieces) return;
    const float tw = static_cast<float>(img.texture->width()), th = static_cast<float>(img.texture->height());
    // With u from 0.25 to 1.75 over 300 pixels, u = 1 lands 150 pixels in. yAt() runs the other
    // way, since v goes up and pixels go down.
    auto xAt = [&](float u) { return r.x + (u - u0) / (u1 - u0) * r.w; };
    auto yAt = [&](float v) { return r.y + r.h - (v - v0) / (v1 - v0) * r.h; };
    SDL_Rect clip = rawClip(r);
    // Drawn again in part: the part is known to hold all of it, so the clip is its own.
    if (uiClip && !SDL_IntersectRect(&clip, uiClip, &clip)) return;
    SDL_RenderSetClipRect(sdl, &clip);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    for (int j = jLo; j < jHi; ++j)
        for (int i = iLo; i < iHi; ++i) {
            // The part of this repeat in use, as fractions of it: for u from 0.25 to 1.75, column
            // 0 uses 0.25 to 1 and column 1 uses 0 to 0.75.
            const float a = std::max(uLo, static_cast<float>(i)) - i, b = std::min(uHi, static_cast<float>(i + 1)) - i;
            const float p = std::max(vLo, static_cast<float>(j)) - j, q = std::min(vHi, static_cast<float>(j + 1)) - j;
            if (a >= b || p >= q) continue;
            // Texture rows run from the top; v runs up.
            const int sx0 = std::max(0, static_cast<int>(std::floor(a * tw)));
            const int sx1 = std::min(static_cast<int>(tw), static_cast<int>(std::ceil(b * tw)));
            const int sy0 = std::max(0, static_cast<int>(std::floor((1 - q) * th)));
            const int sy1 = std::min(static_cast<int>(th), static_cast<int>(std::ceil((1 - p) * th)));
            if (sx1 <= sx0 || sy1 <= sy0) continue;
            const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
            // The piece is placed by its whole texels, not by a and b, so texels keep their size.
            // At ten texels across, a = 0.25 starts at texel 2, which in the example above lands
            // at x = -10; the clip cuts the excess.
            float x0 = xAt(i + sx0 / tw), x1 = xAt(i + sx1 / tw);
            float y0 = yAt(j + 1 - sy0 / th), y1 = yAt(j + 1 - sy1 / th);
            int flip = SDL_FLIP_NONE;
            // Ends come out swapped when the uv is mirrored; SDL wants a positive size, so the
            // order is restored and the copy flipped instead.
            if (x1 < x0) {
                std::swap(x0, x1);
                flip |= SDL_FLIP_HORIZONTAL;
            }
            if (y1 < y0) {
                std::swap(y0, y1);
                flip |= SDL_FLIP_VERTICAL;
            }
            const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderCopyExF(sdl, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
    // Returns to the clip of the partial redraw, or to none when uiClip is null.
    SDL_RenderSetClipRect(sdl, uiClip);
}

// Queues the text and gives the box of its glyphs; the pixels appear at the next flush. An empty
// box means nothing was queued.
SDL_FRect Renderer::Impl::drawText(const Text& t, const UiTree::Node& node, const SDL_FRect& r) {
    if (!fontOk || t.text.empty() || t.color.a <= 0) return {0, 0, 0, 0};
    const float kx = std::fabs(node.scale.x), ky = std::fabs(node.scale.y);
    // The text is laid out at its size divided by the scale, which a scale near zero would blow
    // up.
    if (kx < 1e-4f || ky < 1e-4f) return {0, 0, 0, 0};
    return text.add(sdl, t, r, {kx, ky}, scale, groupAlpha);
}

}  // namespace af

namespace af {

// Lists the UI in drawing order without drawing, in canvas units with y up. It builds the tree
// itself but uses the scale of the last layout().
std::vector<Renderer::UiPiece> Renderer::uiPieces() {
    Impl& m = *impl_;
    m.ui.build();
    std::vector<UiPiece> out;
    const auto& nodes = m.ui.nodes();
    out.reserve(nodes.size());
    std::vector<std::pair<const SceneObject*, int>> seen;  // object to piece, for parents
    for (const auto& node : nodes) {
        const SceneObject& o = node.rect->object();
        UiPiece p;
        p.object = &o;
        p.area = node.area;
        // Finds the nearest ancestor already listed, passing over parents that have no node.
        // `parent` is therefore an index lower than the piece's own, or stays negative.
        for (const SceneObject* a = o.parent(); a && p.parent < 0; a = a->parent())
            for (auto it = seen.rbegin(); it != seen.rend(); ++it)
                if (it->first == a) {
                    p.parent = it->second;
                    break;
                }
        if (const Image* img = o.get<Image>()) {
            p.image = img->color.a > 0;
            p.alpha = img->color.a;
        }
        const Text* t = o.get<Text>();
        const float kx = std::fabs(node.scale.x), ky = std::fabs(node.scale.y);
        // The same conditions as in drawText(), so that a text it would skip is not reported.
        if (t && m.fontOk && !t->text.empty() && t->color.a > 0 && kx >= 1e-4f && ky >= 1e-4f) {
            const float s = m.scale;
            const SDL_FRect r{node.area.x * s, (Renderer::kCanvasHeight - node.area.y - node.area.h) * s,
                              node.area.w * s, node.area.h * s};
            detail::TextPainter::Placed placed;
            if (m.text.measure(m.sdl, *t, r, {kx, ky}, s, placed) && placed.ink.w > 0) {
                p.text = true;
                // Pixels down to units up: at scale 2, ink at y 100 and 20 high has its bottom 60
                // units below the canvas top.
                p.ink = {placed.ink.x / s, Renderer::kCanvasHeight - (placed.ink.y + placed.ink.h) / s,
                         placed.ink.w / s, placed.ink.h / s};
                p.lines = std::move(placed.lines);
                p.wrapped = std::move(placed.wrapped);
                p.cut = placed.cut;
            }
        }
        // Recorded before the push, while the size of `out` is still this piece's index.
        seen.push_back({&o, static_cast<int>(out.size())});
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace af
