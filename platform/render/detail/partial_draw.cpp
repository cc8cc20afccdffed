// Headless, a frame that differs from the canvas's picture in a few UI nodes (a caret's
// blink, a counter) is drawn again only where those nodes were and are: the cameras'
// picture comes back from the copy kept of it, and every node that meets the part is
// drawn over it, clipped to it.
#include <cstring>

#include "platform/render/detail/renderer_impl.h"

namespace af {

using detail::unite;

namespace {

bool holds(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

bool Renderer::Impl::drawChanged() {
    const auto& nodes = ui.nodes();
    if (!layerOk || camerasKey != drawnCamerasKey || marks.size() != nodeKeys.size()) return false;
    nextMarks = marks;
    SDL_Rect part{0, 0, 0, 0};
    for (std::size_t i = 0; i < nextMarks.size(); ++i) {
        UiMark& m = nextMarks[i];
        const bool ring = i == nodes.size();
        if (!ring && m.object != &nodes[i].rect->object()) return false;  // another tree
        // The ring follows its node, whose key is its own: its place is looked at too.
        const SDL_Rect ringNow = ring ? focusRingBounds() : SDL_Rect{0, 0, 0, 0};
        if (m.key == nodeKeys[i] && (!ring || SDL_RectEquals(&ringNow, &m.drawn))) continue;
        part = unite(part, m.drawn);
        m.key = nodeKeys[i];
        m.drawn = ring ? ringNow : nodeBoundsAlone(i, m.stretched);
        part = unite(part, m.drawn);
    }
    // A stretched copy cut by the part's edge would be sampled otherwise than whole: the
    // part grows to hold every such node it meets.
    for (bool grown = true; grown;) {
        grown = false;
        for (const UiMark& m : nextMarks)
            if (m.stretched && SDL_HasIntersection(&m.drawn, &part) && !holds(part, m.drawn)) {
                part = unite(part, m.drawn);
                grown = true;
            }
    }
    const SDL_Rect canvas{0, 0, canvasW, canvasH};
    if (!SDL_IntersectRect(&part, &canvas, &part)) part = {0, 0, 0, 0};
    // Most of the picture anew: drawn whole, which costs no more.
    if (static_cast<long long>(part.w) * part.h * 2 > static_cast<long long>(canvasW) * canvasH) return false;
    marks.swap(nextMarks);
    if (part.w <= 0 || part.h <= 0) return true;  // what changed shows nowhere
    ++frameNo;
    text.beginFrame();
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_RenderSetViewport(sdl, &letterbox);
    SDL_RenderFlush(sdl);
    // The renderer leaves its last clip on the canvas; the copy goes under none.
    SDL_Rect kept;
    SDL_GetClipRect(surface, &kept);
    SDL_SetClipRect(surface, nullptr);
    SDL_Rect from = part, to = part;
    SDL_SetSurfaceBlendMode(layer, SDL_BLENDMODE_NONE);
    const bool copied = SDL_BlitSurface(layer, &from, surface, &to) == 0;
    SDL_SetClipRect(surface, &kept);
    if (!copied) {
        marks.swap(nextMarks);
        return false;
    }
    drawUi(&part);
    SDL_RenderFlush(sdl);
    return true;
}

// After the cameras, before the UI: the copy a partial frame starts from.
void Renderer::Impl::keepLayer() {
    layerOk = false;
    if (!options.headless || ui.nodes().empty()) return;
    SDL_RenderFlush(sdl);
    if (!layer || layer->w != surface->w || layer->h != surface->h) {
        if (layer) SDL_FreeSurface(layer);
        layer = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, surface->format->format);
        if (!layer) return;
    }
    if (SDL_LockSurface(surface) != 0) return;
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(static_cast<unsigned char*>(layer->pixels) + static_cast<std::size_t>(y) * layer->pitch,
                    static_cast<const unsigned char*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                    static_cast<std::size_t>(surface->w) * 4);
    SDL_UnlockSurface(surface);
    drawnCamerasKey = camerasKey;
    layerOk = true;
}

}  // namespace af
