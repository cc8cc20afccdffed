// Opening and closing the window, the SDL renderer and the font engine; the letterbox.
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/log.h"
#include "platform/folders.h"
#include "platform/render/detail/png_files.h"
#include "platform/render/detail/renderer_impl.h"
#include "platform/render/window_size.h"

namespace af {

using detail::destroy;
using detail::kCanvasH;
using detail::kCanvasW;

namespace {

// SDL tries its drivers in turn and, with no display at all, settles on one that draws
// nowhere: a game run so would play unseen until killed. Those only when asked for by name.
const char* displaylessDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return nullptr;
    const std::string_view d(driver);
    if (d != "offscreen" && d != "dummy") return nullptr;
    // The variable may name several drivers separated by commas, so a name found anywhere in it
    // counts as asked for: with "x11,dummy", a fall to "dummy" is accepted.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && std::string_view(asked).find(d) != std::string_view::npos) return nullptr;
    return driver;
}

}  // namespace

// Also cleans up after an open() that failed halfway, so each handle and flag is tested before
// use. The order matters: textures, text and post go while the renderer still exists, because
// SDL_DestroyRenderer frees its remaining textures and a later destroy would touch freed memory.
// The headless surface outlives the software renderer that draws into it.
Renderer::Impl::~Impl() {
    for (Texture* t : textures) {
        auto* b = static_cast<TextureBackend*>(t->backend);
        destroy(b->texture);
        delete b;
        // The Texture objects are not deleted here, so they must not be left pointing at the
        // backend just freed.
        t->backend = nullptr;
    }
    textures.clear();
    text.clear();
    post.clear();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (window) SDL_DestroyWindow(window);
    if (surface) SDL_FreeSurface(surface);
    if (layer) SDL_FreeSurface(layer);
    if (ttfInit) TTF_Quit();
    if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// On failure returns false with the reason in `error` and leaves whatever was already made to the
// destructor. That works because every pointer or flag is set as soon as its step succeeds.
bool Renderer::Impl::open(const Options& o, std::string& error) {
    options = o;
    vsync = o.vsync;
    if (o.headless) {
        // Headless drawing goes into a plain surface of the canvas size. No video device is
        // started and `window` stays null, which layout() takes as the sign to keep that size.
        surface = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) {
            error = std::string("cannot make the headless canvas: ") + SDL_GetError();
            return false;
        }
        sdl = SDL_CreateSoftwareRenderer(surface);
        if (!sdl) {
            error = std::string("cannot make the software renderer: ") + SDL_GetError();
            return false;
        }
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot start the video device: ") + SDL_GetError();
            return false;
        }
        // Set before the driver check below, so that the early return there still gets the
        // subsystem shut down.
        videoInit = true;
        if (const char* fallback = displaylessDriver()) {
            error = std::string("no display to open a window on (SDL fell back to its '") + fallback +
                    "' video driver); set DISPLAY or WAYLAND_DISPLAY, or run with --headless";
            return false;
        }
        SDL_Rect usable{0, 0, 0, 0};
        // A failed query hands 0 by 0 to openingWindowSize rather than half-filled bounds.
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
        const WindowSize size = openingWindowSize(usable.w, usable.h);
        window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            error = std::string("cannot open the window: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window, 320, 180);
        detail::setWindowIcon(window);
        const Uint32 sync = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | sync);
        if (!sdl) {
            Log::write(std::string("render: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
            // The second try keeps the vsync and target flags; only the acceleration is given up.
            sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE | sync);
        }
        if (!sdl) {
            error = std::string("cannot make a renderer: ") + SDL_GetError();
            return false;
        }
    }
    if (!SDL_RenderTargetSupported(sdl)) {
        error = "the renderer cannot draw into textures";
        return false;
    }
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font engine: ") + TTF_GetError();
        return false;
    }
    ttfInit = true;
    // A missing font is logged but does not stop the opening; `fontOk` keeps the result.
    std::string fontError;
    fontOk = text.open(fontError);
    if (!fontOk) Log::write("render: " + fontError + "; texts are not drawn");
    IMG_Init(IMG_INIT_PNG);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl, &info) == 0 && info.name) backend = info.name;
    if (!o.headless) Log::write("render: drawing with " + backend);
    // Decided by SDL's own name for the renderer, so it holds for headless runs and for the
    // fallback alike. Text and both batches must learn of it before drawing, as they choose their
    // draw calls by it.
    software = backend == "software";
    text.setSoftware(software);
    post.open(sdl);
    batch.setSplitOpaque(software);
    brightBatch.setSplitOpaque(software);
    layout();
    return true;
}

// The canvas is drawn straight into the letterbox at its pixel size, so text stays sharp
// on big windows and no full-screen copy is needed.
void Renderer::Impl::layout() {
    int w = kCanvasW, h = kCanvasH;
    // Asks for the output in pixels, not the window size, since the two differ on high-DPI
    // displays.
    if (window && SDL_GetRendererOutputSize(sdl, &w, &h) != 0) {
        w = kCanvasW;
        h = kCanvasH;
    }
    // Nothing to do while the output keeps its size; the canvasW test lets the first call through.
    if (w == outputW && h == outputH && canvasW > 0) return;
    outputW = std::max(w, 1);
    outputH = std::max(h, 1);
    // The smaller ratio makes the whole canvas fit. With an output twice the canvas in width and
    // three times in height, s is 2 and bars of half a canvas height remain above and below.
    const float s = std::min(outputW / Renderer::kCanvasWidth, outputH / Renderer::kCanvasHeight);
    const int lw = std::max(16, static_cast<int>(std::lround(Renderer::kCanvasWidth * s)));
    const int lh = std::max(9, static_cast<int>(std::lround(Renderer::kCanvasHeight * s)));
    letterbox = {(outputW - lw) / 2, (outputH - lh) / 2, lw, lh};
    // Only a change of size drops these. When a window grows wider while its height sets the
    // scale, just the letterbox's x moves and they are kept.
    if (lw != canvasW || lh != canvasH) {
        post.clear();
        text.clearGlyphs();
    }
    canvasW = lw;
    canvasH = lh;
    // Taken from the rounded height, so that it agrees with the pixels really drawn.
    scale = lh / Renderer::kCanvasHeight;
}

}  // namespace af
