#include "platform/main_loop.h"

#include <SDL.h>
#include <emscripten.h>

#include "platform/runtime.h"

namespace af {
namespace {

struct Loop {
    std::function<LoopTurn()> turn;
    std::function<void()> finished;
    double capHz = 0;
    double next = 0;
    bool paused = false;
    double pausedAt = 0;
    double pausedTotal = 0;
};

// The page counts the frames and the time spent in them (its loading screen gives way at
// the first; tests and the frame-rate figures read them).
EM_JS(void, arcflipFrameShown, (double ms), {
    Module.arcflipFrames = (Module.arcflipFrames | 0) + 1;
    Module.arcflipFrameMs = (Module.arcflipFrameMs || 0) + ms;
    if (Module.arcflipFrames === 1 && Module.arcflipFirstFrame) Module.arcflipFirstFrame();
});

EM_JS(void, arcflipLoopState, (int running), {
    Module.arcflipLooping = !!running;
    if (!running && Module.arcflipEnded) Module.arcflipEnded();
});

// The sound stops with the game; it starts again only if it was playing (a context the
// player has not yet started by a gesture stays as it is).
EM_JS(void, arcflipSoundPaused, (int paused), {
    if (typeof AL === 'undefined' || !AL.currentCtx) return;
    var ctx = AL.currentCtx.audioCtx;
    if (paused) {
        Module.arcflipSoundWasRunning = ctx.state === 'running';
        if (Module.arcflipSoundWasRunning) ctx.suspend();
    } else if (Module.arcflipSoundWasRunning) {
        Module.arcflipSoundWasRunning = false;
        ctx.resume();
    }
});

// The software renderer's cost follows its pixels, and the browser scales a canvas up for
// nothing: drawing in software, the window has at most the page's pixel budget
// (Module.arcflipSoftwarePixels) and the canvas's CSS size stretches it over the page.
EM_JS(int, arcflipSoftwareCanvas, (int* w, int* h), {
    if (!Module.arcflipSoftware || !Module.canvas) return 0;
    var r = Module.canvas.getBoundingClientRect();
    if (!(r.width > 0 && r.height > 0)) return 0;
    var k = Math.min(1, Math.sqrt(Module.arcflipSoftwarePixels / (r.width * r.height)));
    HEAP32[w >> 2] = Math.max(16, Math.round(r.width * k));
    HEAP32[h >> 2] = Math.max(9, Math.round(r.height * k));
    return 1;
});

void fitSoftwareCanvas() {
    int w = 0, h = 0;
    if (!arcflipSoftwareCanvas(&w, &h)) return;
    // The game's one window; SDL counts its windows from 1.
    for (Uint32 id = 1; id < 8; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (!window) continue;
        int now = 0, nowH = 0;
        SDL_GetWindowSize(window, &now, &nowH);
        // A resize of the page gives the window the page's whole size again first.
        if (now != w || nowH != h) SDL_SetWindowSize(window, w, h);
        return;
    }
}

Loop& loop() {
    static Loop l;
    return l;
}

void keepOnAnimationFrames() {
    // SDL turns vertical sync off by putting emscripten's loop on timers (swap interval 0),
    // which Chromium then starves of the animation frames that show a picture; a browser
    // only ever shows a picture at an animation frame, so the loop is kept on them.
    int mode = 0, value = 0;
    emscripten_get_main_loop_timing(&mode, &value);
    if (mode != EM_TIMING_RAF || value != 1) emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

void onAnimationFrame() {
    Loop& l = loop();
    // The browser cannot be made to sleep: a cap below the display's rate skips animation
    // frames, on a schedule of its own so that callbacks coming a little early or late
    // (a busy page) neither skip a frame at the display's own rate nor drift.
    const double now = loopSeconds();
    if (l.capHz > 0) {
        const double period = 1.0 / l.capHz;
        if (l.next > 0 && now < l.next - period * 0.25) return;
        l.next = (l.next > 0 && now - l.next < period) ? l.next + period : now + period;
    } else {
        l.next = 0;
    }
    const double start = emscripten_get_now();
    fitSoftwareCanvas();
    const LoopTurn t = l.turn();
    keepOnAnimationFrames();
    arcflipFrameShown(emscripten_get_now() - start);
    l.capHz = t.capHz;
    if (t.goOn) return;
    emscripten_cancel_main_loop();
    auto finished = std::move(l.finished);
    l = Loop{};
    finished();
    arcflipLoopState(0);
}

}  // namespace

void runMainLoop(std::function<LoopTurn()> turn, std::function<void()> finished) {
    loop() = Loop{std::move(turn), std::move(finished)};
    // Frame rate 0: the page's requestAnimationFrame paces the loop; no simulated infinite
    // loop, so main returns and the page keeps running.
    arcflipLoopState(1);
    emscripten_set_main_loop(onAnimationFrame, 0, 0);
}

bool mainLoopBlocks() { return false; }

double loopSeconds() {
    const Loop& l = loop();
    return (l.paused ? l.pausedAt : Runtime::realSeconds()) - l.pausedTotal;
}

}  // namespace af

// The page is hidden or shown again: a game in a background tab neither plays nor sounds.
extern "C" EMSCRIPTEN_KEEPALIVE void arcflip_page_visible(int visible) {
    af::Loop& l = af::loop();
    if (!l.turn || l.paused == !visible) return;
    if (!visible) {
        l.paused = true;
        l.pausedAt = af::Runtime::realSeconds();
        emscripten_pause_main_loop();
        af::arcflipSoundPaused(1);
    } else {
        l.pausedTotal += af::Runtime::realSeconds() - l.pausedAt;
        l.paused = false;
        emscripten_resume_main_loop();
        af::arcflipSoundPaused(0);
    }
}
