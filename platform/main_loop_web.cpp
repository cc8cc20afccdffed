#include "platform/main_loop.h"

#include <emscripten.h>

#include "platform/runtime.h"

namespace af {
namespace {

struct Loop {
    std::function<LoopTurn()> turn;
    std::function<void()> finished;
    double capHz = 0;
    double last = -1;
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

Loop& loop() {
    static Loop l;
    return l;
}

void onAnimationFrame() {
    Loop& l = loop();
    // The browser cannot be made to sleep: a cap below the display's rate skips frames.
    // Two milliseconds of slack keep a cap at the display's own rate from skipping any.
    const double now = Runtime::realSeconds();
    if (l.capHz > 0 && l.last >= 0 && now - l.last < 1.0 / l.capHz - 0.002) return;
    l.last = now;
    const double start = emscripten_get_now();
    const LoopTurn t = l.turn();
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

}  // namespace af
