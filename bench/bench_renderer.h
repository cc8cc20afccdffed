#pragma once
// The frame benchmarks draw through a real window when there is a display, else headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/renderer.h"

namespace af {

struct BenchRenderer {
    std::unique_ptr<Renderer> renderer;
    bool window = false;
};

// Marks the benchmark skipped when no renderer can be made; check `renderer` before use.
inline BenchRenderer benchRenderer(Engine& engine, benchmark::State& state) {
    BenchRenderer made;
    const char* display = std::getenv("DISPLAY");
    made.window = display && *display;
    std::string error;
    Renderer::Options options;
    options.headless = !made.window;
    options.vsync = false;
    made.renderer = Renderer::create(engine, options, error);
    if (!made.renderer) state.SkipWithError(("no renderer: " + error).c_str());
    return made;
}

}  // namespace af
