/*
 * Keeps the lists of shapes, cameras and UI rectangles in step with the engine's components,
 * decides for each frame whether anything must be drawn, and looks after the window. render() and
 * draw() share one path: layout, gather, then a key of the picture, which is compared with the
 * last one to skip work. render() presents to the window and remembers its picture in `shown` and
 * `shownKey`; draw() does not present and uses `canvasHolds` and `canvasKey`. The rest places the
 * window, switches full screen and turns window points into canvas units.
 */
#include "platform/render/renderer.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "platform/core/log.h"
#include "platform/render/detail/renderer_impl.h"

namespace af {

using detail::logSdl;

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The engine holds a plain pointer to this renderer, so it must be taken off the list before the
// object goes.
Renderer::~Renderer() { impl_->engine.removeSubsystem(this); }

// Gives null with `error` for the caller when opening fails, before anything is registered. The
// caller owns the result; the engine is only told of it.
std::unique_ptr<Renderer> Renderer::create(Engine& engine, const Options& options, std::string& error) {
    auto impl = std::make_unique<Impl>(engine);
    if (!impl->open(options, error)) return nullptr;
    engine.time().vsync = options.vsync;
    std::unique_ptr<Renderer> r(new Renderer(std::move(impl)));
    engine.addSubsystem(r.get());
    return r;
}

Renderer::Stats Renderer::stats() const {
    return {impl_->text.glyphsRendered(), impl_->text.glyphsCached(), impl_->frameNo};
}

bool Renderer::headless() const { return impl_->options.headless; }

void* Renderer::sdlWindow() const { return impl_->window; }

// Gives 0 by 0 when there is no window.
void Renderer::windowSize(int& w, int& h) const {
    w = h = 0;
    if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
}

// Shapes and cameras draw their numbers from one counter, so these tell the order in which they
// were added across both lists.
void Renderer::componentAdded(Component& c) {
    Impl& m = *impl_;
    if (auto* s = componentAs<Shape>(c))
        m.shapes.push_back({Ref<Shape>(s), m.nextSeq++, 0, {}, {}, 0, 0});
    else if (auto* cam = componentAs<Camera>(c))
        m.cameras.push_back({Ref<Camera>(cam), m.nextSeq++});
    else if (auto* u = componentAs<UiRect>(c))
        m.ui.add(*u);
}

void Renderer::componentRemoved(Component& c) {
    Impl& m = *impl_;
    if (auto* s = componentAs<Shape>(c)) {
        // Drawing skips entries whose shape is gone; they are swept in bulk once they
        // could make up half the list, so removal costs in proportion to what went.
        if (++m.removedShapes * 2 > m.shapes.size()) {
            // With ten shapes listed, five removals leave the list alone and the sixth sweeps it
            // (12 > 10). The shape being removed is compared by pointer because its reference may
            // still resolve at this moment.
            std::erase_if(m.shapes, [&](const Impl::ShapeEntry& e) {
                Shape* p = e.shape.get();
                return !p || p == s || p->destroyed();
            });
            m.removedShapes = 0;
        }
    } else if (auto* cam = componentAs<Camera>(c)) {
        std::erase_if(m.cameras, [&](const Impl::CameraEntry& e) {
            Camera* p = e.camera.get();
            return !p || p == cam;
        });
    } else if (auto* u = componentAs<UiRect>(c)) {
        m.ui.remove(*u);
    }
}

namespace {
// The steady clock does not jump when the system time is set, which would upset the wait for the
// refresh.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The browser shows a picture only for a frame that drew one; there every frame draws.
#ifdef __EMSCRIPTEN__
constexpr bool kKeepShownPicture = false;
#else
constexpr bool kKeepShownPicture = true;
#endif

void Renderer::render(Engine& engine) {
    Impl& m = *impl_;
    if (m.options.headless) return;
    if (engine.time().vsync != m.vsync) {
        // Remembered so that SDL is called only when the setting changes.
        m.vsync = engine.time().vsync;
        SDL_RenderSetVSync(m.sdl, m.vsync ? 1 : 0);
    }
    m.layout();
    m.gather();
    const std::uint64_t key = m.pictureKey();
    if (kKeepShownPicture && m.shown && key == m.shownKey) {
        // Nothing is presented here, so vsync cannot hold the loop back; this wait takes its
        // place.
        m.waitForRefresh();
        return;
    }
    m.drawFrame();
    SDL_RenderPresent(m.sdl);
    m.presentedAt = steadySeconds();
    // A picture lacking glyphs does not count as shown, so the next frame draws again even with an
    // equal key.
    m.shown = !m.text.incomplete();
    m.shownKey = key;
    m.viewportWhole();
    // Tells a watcher (the start-up benchmark, a player's bug report) when the window
    // first showed the game.
    if (m.frameNo == 1) Log::write("render: first frame shown");
}

// Sleeps until the next refresh, reckoned from the last one. Without vsync or a window it returns
// at once.
void Renderer::Impl::waitForRefresh() {
    if (!vsync || !window) return;
    if (refreshSeconds <= 0) {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window);
        // When the display or its rate is unknown, 60 Hz is assumed. The result is kept until
        // repaint() clears it.
        const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
        refreshSeconds = 1.0 / (hz > 0 ? hz : 60);
    }
    const double now = steadySeconds();
    double next = presentedAt + refreshSeconds;
    // Skips the refreshes already missed. With the last at 1.00 s, a period of 0.02 and now 1.05,
    // `next` is 1.02, 1.5 periods late; two are added, giving 1.06 and a sleep of 0.01.
    if (next < now) next += std::ceil((now - next) / refreshSeconds) * refreshSeconds;
    presentedAt = next;  // the refresh this frame would have been shown at
    std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
}

// Forgets both remembered pictures, so the next render() or draw() draws in full.
void Renderer::repaint() {
    impl_->shown = false;
    impl_->canvasHolds = false;
    impl_->refreshSeconds = 0;  // it may show on another display now
}

void Renderer::fixedStepDone(Engine&) { impl_->recordStep(); }

// Where the object appears on screen: its position moved by the blend offset of the first live,
// visible shape on it or below it. Without such a shape it is the plain position; z is left as it
// is.
Vec3 Renderer::drawnPosition(const SceneObject& o) const {
    const Vec3 p = o.position();
    for (const auto& e : impl_->shapes) {
        const Shape* s = e.shape.get();
        if (!s || s->destroyed() || !s->visible || !s->object().activeInHierarchy()) continue;
        if (&s->object() != &o && !s->object().isDescendantOf(o)) continue;
        Vec2 offset;
        float turn;
        impl_->blend(e, offset, turn);
        return {p.x + offset.x, p.y + offset.y, p.z};
    }
    return p;
}

void Renderer::draw() {
    Impl& m = *impl_;
    m.layout();
    m.gather();
    const std::uint64_t key = m.pictureKey();
    // Headless the canvas keeps its picture; a window's back buffer holds nothing sure.
    if (m.canvasHolds && key == m.canvasKey) return;
    // Redrawing only what changed needs the earlier picture still on the canvas. When
    // drawChanged() gives false, the whole frame is drawn below.
    if (m.canvasHolds && m.drawChanged()) {
        m.canvasKey = key;
        m.canvasHolds = !m.text.incomplete();
        return;
    }
    m.drawFrame();
    m.canvasHolds = m.options.headless && !m.text.incomplete();
    m.canvasKey = key;
}

const std::string& Renderer::backendName() const { return impl_->backend; }

void Renderer::toggleFullscreen() {
    Impl& m = *impl_;
    if (!m.window) return;
    // This flag holds the bit of ordinary full screen as well, so either kind counts as full.
    const bool full = (SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Full screen forgets the window's own place and size; they are kept for the way back
    // and for the save.
    if (!full) {
        SDL_GetWindowPosition(m.window, &m.windowed.x, &m.windowed.y);
        SDL_GetWindowSize(m.window, &m.windowed.w, &m.windowed.h);
    }
    if (SDL_SetWindowFullscreen(m.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) logSdl("fullscreen");
    handleResize();
}

// In full screen this gives the window's remembered place and size, if some were recorded, rather
// than those of the whole display.
Renderer::Placement Renderer::windowPlacement() const {
    const Impl& m = *impl_;
    Placement p;
    if (!m.window) return p;
    p.fullscreen = (SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (p.fullscreen && m.windowed.w > 0) {
        p.x = m.windowed.x;
        p.y = m.windowed.y;
        p.w = m.windowed.w;
        p.h = m.windowed.h;
        return p;
    }
    SDL_GetWindowPosition(m.window, &p.x, &p.y);
    SDL_GetWindowSize(m.window, &p.w, &p.h);
    return p;
}

// Refuses a window under 320x180. The size is taken if some display has room for it, the position
// only if the window would mostly show there; the result tells whether anything was applied.
bool Renderer::placeWindow(const Placement& p) {
    Impl& m = *impl_;
    if (!m.window || p.w < 320 || p.h < 180) return false;
    bool moved = false;
    const SDL_Rect want{p.x, p.y, p.w, p.h};
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(d, &usable) != 0) continue;
        if (p.w > usable.w || p.h > usable.h) continue;
        SDL_SetWindowSize(m.window, p.w, p.h);
        moved = true;
        // A place is taken when most of the window falls on this display.
        SDL_Rect common;
        // At least half of the width and half of the height must fall on the display: of 1280
        // pixels, 680 are enough (1360 >= 1280) and 580 are not.
        if (SDL_IntersectRect(&want, &usable, &common) && common.w * 2 >= p.w && common.h * 2 >= p.h) {
            SDL_SetWindowPosition(m.window, p.x, p.y);
            break;
        }
    }
    if (p.fullscreen) {
        // Recorded before the switch, so that windowPlacement() gives the wanted place while full
        // screen.
        m.windowed = want;
        if (SDL_SetWindowFullscreen(m.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) logSdl("fullscreen");
        moved = true;
    }
    handleResize();
    return moved;
}

void Renderer::handleResize() { impl_->layout(); }

Vec2 Renderer::windowToCanvas(int x, int y) const {
    const Impl& m = *impl_;
    // Mouse events come in window points, which differ from output pixels on a dense screen.
    int ww = m.outputW, wh = m.outputH;
    if (m.window) SDL_GetWindowSize(m.window, &ww, &wh);
    // A window reporting no size would mean dividing by zero, so the output size stands in.
    if (ww <= 0 || wh <= 0) {
        ww = m.outputW;
        wh = m.outputH;
    }
    return windowFractionToCanvas(static_cast<float>(x) / static_cast<float>(ww),
                                  static_cast<float>(y) / static_cast<float>(wh));
}

Vec2 Renderer::windowFractionToCanvas(float fx, float fy) const {
    const Impl& m = *impl_;
    const float px = fx * static_cast<float>(m.outputW), py = fy * static_cast<float>(m.outputH);
    // The bars around the picture are taken off first. With 1000 pixels of output and a letterbox
    // 800 wide at x 100, a fraction of 0.5 is the canvas middle; 0.05 falls on the bar and gives a
    // negative x, which is not clamped.
    const float cx = (px - m.letterbox.x) / m.letterbox.w * kCanvasWidth;
    const float cy = kCanvasHeight - (py - m.letterbox.y) / m.letterbox.h * kCanvasHeight;
    return {cx, cy};
}

}  // namespace af
