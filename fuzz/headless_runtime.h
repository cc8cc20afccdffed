#pragma once
// The headless game every fuzz target drives: dummy devices, no echo, every scene registered.
#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#include "platform/runtime.h"
#include "scenes/scenes.h"

// Released, never destroyed: the engine's handle tables are statics of their own, gone
// before a static runtime would be.
inline af::Runtime* makeHeadlessRuntime() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    af::Log::setEcho(false);
    af::Runtime::Options o;
    o.headless = true;
    std::string error;
    af::Runtime::Failure failure;
    auto made = af::Runtime::create(o, error, failure);
    if (!made) std::abort();
    af::registerScenes(made->engine());
    return made.release();
}
