#pragma once
// The frame benchmarks draw through a real window when there is a display, else headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <time.h>

#include "platform/render/renderer.h"

namespace af {

struct BenchRenderer {
    std::unique_ptr<Renderer> renderer;
    bool window = false;
};

// Marks the benchmark skipped when no renderer can be made; check `renderer` before use.
// `headless` keeps to the software canvas even with a display.
inline BenchRenderer benchRenderer(Engine& engine, benchmark::State& state, bool headless = false) {
    BenchRenderer made;
    const char* display = std::getenv("DISPLAY");
    made.window = !headless && display && *display;
    std::string error;
    Renderer::Options options;
    options.headless = !made.window;
    options.vsync = false;
    made.renderer = Renderer::create(engine, options, error);
    if (!made.renderer) state.SkipWithError(("no renderer: " + error).c_str());
    return made;
}

// The calling thread's own CPU time: what the game thread spends, without the time the
// rasterizer's threads or the display server spend on its behalf.
inline double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace af
