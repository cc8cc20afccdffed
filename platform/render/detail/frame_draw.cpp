// A frame: the screen cleared, then each camera's shapes and post effect.
#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/detail/renderer_impl.h"

namespace af {

using detail::ColourGrade;
using detail::PostChain;
using detail::toSdl;

namespace {
// Further in one step than anything in the game flies (the fastest, 18 units a second,
// goes 0.36): a wrap or a move, drawn at once where it lands rather than swept across.
constexpr float kJumpUnits = 2.0f;
constexpr float kJumpDegrees = 90.0f;

float turnBetween(float fromDeg, float toDeg) {
    float d = std::fmod(toDeg - fromDeg, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}
}  // namespace

void Renderer::Impl::recordStep() {
    ++fixedSteps;
    for (auto& e : shapes) {
        const Shape* s = e.shape.get();
        if (!s || s->destroyed() || !s->object().activeInHierarchy()) continue;
        const SceneObject& o = s->object();
        const Vec3 p = o.position();
        const float deg = o.rotation();
        const bool followed = e.step != 0 && e.step + 1 == fixedSteps;
        e.from = followed ? e.at : Vec2{p.x, p.y};
        e.fromDeg = followed ? e.atDeg : deg;
        e.at = {p.x, p.y};
        e.atDeg = deg;
        e.step = fixedSteps;
        const Vec2 d = e.at - e.from;
        if (d.x * d.x + d.y * d.y > kJumpUnits * kJumpUnits) e.from = e.at;
        if (std::fabs(turnBetween(e.fromDeg, e.atDeg)) > kJumpDegrees) e.fromDeg = e.atDeg;
    }
}

// The classic loop's blend: the picture runs up to one step behind the simulation, so
// that every frame lies between two places the simulation really had.
bool Renderer::Impl::blend(const ShapeEntry& e, Vec2& offset, float& offsetDeg) const {
    offset = {0, 0};
    offsetDeg = 0;
    if (e.step != fixedSteps || fixedSteps == 0) return false;
    const Time& t = engine.time();
    const float alpha = std::clamp(static_cast<float>((t.time - t.fixedTime) / Time::kFixedStep), 0.0f, 1.0f);
    const float back = 1.0f - alpha;
    offset = (e.from - e.at) * back;
    offsetDeg = -turnBetween(e.fromDeg, e.atDeg) * back;
    return true;
}

// A whole-target clear is nearly free on every backend, where filling a rectangle
// is paid per pixel; the bars are painted back afterwards.
void Renderer::Impl::clearScreen(SDL_Color c) {
    // The bars are given in output pixels, so the viewport must cover the whole output before they
    // are filled.
    SDL_RenderSetViewport(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdl);
    if (letterbox.w < outputW || letterbox.h < outputH) {
        // With a letterbox of {0, 40, 1280, 720} in a 1280x800 output, the first two bars are 40
        // high at y 0 and 760, and the side bars have no width.
        const SDL_Rect bars[4] = {{0, 0, outputW, letterbox.y},
                                  {0, letterbox.y + letterbox.h, outputW, outputH - letterbox.y - letterbox.h},
                                  {0, 0, letterbox.x, outputH},
                                  {letterbox.x + letterbox.w, 0, outputW - letterbox.x - letterbox.w, outputH}};
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderFillRects(sdl, bars, 4);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderSetViewport(sdl, &letterbox);
}

void Renderer::Impl::gather() {
    gatherCameras();
    gatherUi();
}

// Leaves the screen as the target, its viewport on the letterbox.
void Renderer::Impl::drawFrame() {
    ++frameNo;
    text.beginFrame();
    SDL_SetRenderTarget(sdl, nullptr);
    clearScreen({0, 0, 0, 255});
    drawCameras();
    SDL_SetRenderTarget(sdl, nullptr);  // back to the screen's own viewport
    keepLayer();
    drawUi();
}

void Renderer::Impl::gatherCameras() {
    cameraList.clear();
    drawList.clear();
    for (const auto& e : cameras)
        if (Camera* c = e.camera.get(); c && !c->destroyed() && c->object().activeInHierarchy())
            cameraList.push_back({c, e.seq});
    if (cameraList.empty()) return;
    std::sort(cameraList.begin(), cameraList.end(), [](const auto& a, const auto& b) {
        return a.first->depth != b.first->depth ? a.first->depth < b.first->depth : a.second < b.second;
    });
    for (const auto& e : shapes)
        if (Shape* s = e.shape.get(); s && s->visible && !s->destroyed() && s->object().activeInHierarchy()) {
            Drawn d{s, e.seq, {0, 0}, 0};
            blend(e, d.offset, d.offsetDeg);
            drawList.push_back(d);
        }
    std::sort(drawList.begin(), drawList.end(), [](const Drawn& a, const Drawn& b) {
        return a.shape->sortingOrder != b.shape->sortingOrder ? a.shape->sortingOrder < b.shape->sortingOrder
                                                              : a.seq < b.seq;
    });
}

void Renderer::Impl::drawCameras() {
    for (const auto& [cam, seq] : cameraList) {
        SDL_Texture* dest = nullptr;  // the screen
        int w = canvasW, h = canvasH;
        if (cam->target) {
            if (!cam->target->isRenderTarget()) {
                if (!warnedTarget) Log::write("render: a camera's target is not a render target; skipped");
                warnedTarget = true;
                continue;
            }
            dest = backendOf(*cam->target);
            if (!dest) continue;
            w = cam->target->width();
            h = cam->target->height();
        }
        const PostEffect* fx = cam->object().get<PostEffect>();
        if (fx && !fx->enabled) fx = nullptr;
        const ColourGrade grade = fx ? ColourGrade::of(*fx) : ColourGrade{};
        const SDL_Color bg = toSdl(grade.apply(cam->background));
        const float half = std::max(std::fabs(cam->orthographicSize), 1e-4f);
        const Vec3 at = cam->object().position() + Vec3{cam->shake.x, cam->shake.y, 0};
        const float ppu = h / (2 * half);
        batch.begin({at.x, at.y}, ppu, w, h, grade);
        // The bloom's bright parts: coarser, at a quarter of the size, through its curve.
        const int bw = PostChain::brightSize(w), bh = PostChain::brightSize(h);
        if (fx) brightBatch.begin({at.x, at.y}, ppu * bh / h, bw, bh, grade, &post.curveFor(fx->bloomThreshold));
        for (const Drawn& d : drawList) {
            const Shape& shape = *d.shape;
            if (shape.sortingOrder < cam->minOrder || shape.sortingOrder > cam->maxOrder) continue;
            batch.add(shape, d.offset, d.offsetDeg);
            if (fx) brightBatch.add(shape, d.offset, d.offsetDeg);
        }
        SDL_SetRenderTarget(sdl, dest);
        if (cam->clear) {
            SDL_SetRenderDrawColor(sdl, bg.r, bg.g, bg.b, bg.a);
            if (dest) SDL_RenderClear(sdl);
            else clearScreen(bg);
        }
        batch.draw(sdl);
        // The glow after the picture: made first, it left the game thread waiting on the
        // software rasterizer more (measured), though the picture's target changed less.
        if (fx) {
            const PostChain::Glow glow = post.glow(sdl, w, h, brightBatch, cam->clear, bg, *fx);
            SDL_SetRenderTarget(sdl, dest);
            post.compose(sdl, glow);
        }
        if (const SDL_Color f = toSdl(cam->flash); f.a > 0) {
            SDL_SetRenderTarget(sdl, dest);
            if (!dest) SDL_RenderSetViewport(sdl, &letterbox);
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(sdl, f.r, f.g, f.b, f.a);
            SDL_RenderFillRect(sdl, nullptr);
        }
    }
}

}  // namespace af
