// Frames for tests of clients that answer from their own threads: the answer comes when
// that thread gets to it, so a test runs frames until it has come, within a real-time bound.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/engine.h"

namespace af::testing {

// Runs frames of `dt` until `done` holds; false when it did not within `seconds` of real
// time. At least `minFrames` run first.
inline bool framesUntil(Engine& engine, const std::function<bool()>& done, float dt = 1.0f / 60,
                        double seconds = 10, int minFrames = 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int i = 0; i < minFrames; ++i) engine.frame(dt);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        engine.frame(dt);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Runs frames for `seconds` of the engine's real-time clock.
inline void framesFor(Engine& engine, double seconds, float dt = 1.0f / 60) {
    const double until = engine.time().unscaledTime + seconds - 1e-6;
    while (engine.time().unscaledTime < until) engine.frame(dt);
}

}  // namespace af::testing
