// Frame time of a busy screen: 300 moving shapes under a camera with the post effect and
// 50 texts (one of them changing every frame), its wall time and the game thread's CPU.
// Uses the window under X when DISPLAY is set (run under Xvfb), else the headless
// software canvas. Beside it, a bare SDL program's clear and present in a window of the
// same size: what a frame cannot cost less than on this display.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/render/components.h"
#include "bench/bench_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/window_size.h"

namespace af {
namespace {

void percentiles(std::vector<double>& ms, benchmark::State& state) {
    std::sort(ms.begin(), ms.end());
    const std::size_t p99 = std::min(ms.size() - 1, static_cast<std::size_t>(std::ceil(ms.size() * 0.99)) - 1);
    state.counters["frame_p99_ms"] = ms[p99];
    state.counters["frame_p50_ms"] = ms[ms.size() / 2];
}

// Each iteration one frame: its wall time's percentiles and the game thread's CPU time.
template <class Step>
void timeFrames(benchmark::State& state, Step& step) {
    std::vector<double> ms;
    ms.reserve(1 << 16);
    double cpu = 0;
    for (auto _ : state) {
        const double c0 = threadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const auto t1 = std::chrono::steady_clock::now();
        cpu += threadCpuMs() - c0;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    if (ms.empty()) return;
    state.counters["frame_cpu_ms"] = cpu / static_cast<double>(ms.size());
    percentiles(ms, state);
}

// `movers` and `homes` run in parallel: entry i of one belongs to entry i of the other. The engine
// owns the objects, so it must outlive this struct's pointers.
struct BusyScene {
    std::vector<SceneObject*> movers;
    std::vector<Vec3> homes;
    Text* score = nullptr;
};

BusyScene buildBusyScene(Engine& engine) {
    BusyScene scene;
    // A fixed seed gives the same scene on every run, so timings can be compared. Adding or
    // reordering the draws below changes every later shape.
    Random rnd(7);
    SceneObject& cam = engine.create("camera");
    cam.add<Camera>().background = {0.04f, 0.04f, 0.1f, 1};
    cam.add<PostEffect>();
    for (int i = 0; i < 300; ++i) {
        SceneObject& o = engine.create("shape");
        const Vec3 at{rnd.range(-8.5f, 8.5f), rnd.range(-4.8f, 4.8f), 0};
        o.setPosition(at);
        o.setLocalRotation(rnd.range(0.0f, 360.0f));
        auto& s = o.add<Shape>();
        s.kind = static_cast<ShapeKind>(i % 4);
        // Every fifth shape is half transparent, so blending is part of the load.
        s.color = {rnd.range(0.2f, 1.0f), rnd.range(0.2f, 1.0f), rnd.range(0.2f, 1.0f), i % 5 == 0 ? 0.5f : 1.0f};
        s.sortingOrder = i % 3;
        s.size = {rnd.range(0.2f, 1.0f), rnd.range(0.2f, 1.0f)};
        s.radius = rnd.range(0.1f, 0.5f);
        s.outline = i % 8 == 1;
        s.points = s.kind == ShapeKind::Line ? std::vector<Vec2>{{-0.6f, 0}, {0, 0.3f}, {0.6f, 0}}
                                             : std::vector<Vec2>{{-0.4f, -0.3f}, {0.4f, -0.3f}, {0, 0.4f}};
        scene.movers.push_back(&o);
        scene.homes.push_back(at);
    }
    const char* lines[] = {"SCORE", "Привет, мир", "╔══════╗", "units: 1250", "Arc 7 — boss", "PostProcessing: Да"};
    for (int i = 0; i < 50; ++i) {
        SceneObject& o = engine.create("text");
        auto& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        // Five columns 250 apart and ten rows 70 apart; the integer division picks the row. Text 7
        // is in column 2, row 1, at (520, 90).
        r.anchoredPosition = {20.0f + (i % 5) * 250.0f, 20.0f + (i / 5) * 70.0f};
        r.size = {240, 60};
        auto& t = o.add<Text>();
        t.text = lines[i % 6];
        t.fontSize = 20.0f + (i % 4) * 4;
        t.align = static_cast<TextAlign>(i % 9);
        if (i == 0) scene.score = &t;
    }
    return scene;
}

void BM_Frame300Shapes50Texts(benchmark::State& state) {
    Engine engine;
    auto [renderer, window] = benchRenderer(engine, state);
    if (!renderer) return;
    state.SetLabel(window ? "window, " + renderer->backendName() : "headless software");
    BusyScene scene = buildBusyScene(engine);
    std::string score;
    score.reserve(32);
    long long frame = 0;
    auto step = [&] {
        ++frame;
        const float t = static_cast<float>(frame) / 60;
        for (std::size_t i = 0; i < scene.movers.size(); ++i) {
            const Vec3 h = scene.homes[i];
            scene.movers[i]->setPosition({h.x + 0.3f * std::sin(t + i), h.y + 0.3f * std::cos(t * 1.3f + i), 0});
        }
        score.assign("SCORE ");
        score += std::to_string(frame * 10);
        scene.score->text = score;
        engine.frame(1.0f / 60);
        if (!window) renderer->draw();
    };
    for (int i = 0; i < 30; ++i) step();  // caches and targets warm

    timeFrames(state, step);
}

BENCHMARK(BM_Frame300Shapes50Texts)->Unit(benchmark::kMillisecond)->Iterations(600);

// The floor under a window frame: SDL's own window and renderer, as the game opens them,
// cleared and presented, nothing drawn.
void BM_FrameBarePresent(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display: a bare present needs a window");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    const WindowSize size = openingWindowSize(usable.w, usable.h);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
                               : nullptr;
    if (!sdl) {
        state.SkipWithError(SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    auto present = [&] {
        SDL_SetRenderDrawColor(sdl, 10, 10, 26, 255);
        SDL_RenderClear(sdl);
        SDL_RenderPresent(sdl);
    };
    for (int i = 0; i < 30; ++i) present();
    timeFrames(state, present);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

BENCHMARK(BM_FrameBarePresent)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
}  // namespace af
