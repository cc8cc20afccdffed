#pragma once
// A fresh headless game for a benchmark: the process's values reset, a save in memory and,
// when a scene is named, that scene loaded on a fixed seed.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime.h"
#include "run/process_values.h"
#include "scenes/scenes.h"

namespace af::bench {

inline std::unique_ptr<Runtime> headlessGame(const char* scene = nullptr, std::uint64_t seed = 1) {
    resetProcessValues();
    std::string error;
    Runtime::Failure failure;
    auto rt = Runtime::create({true, ":memory:", false, "bench"}, error, failure);
    if (!rt || !scene) return rt;
    rt->engine().random().reseed(seed);
    registerScenes(rt->engine());
    rt->engine().loadScene(scene);
    return rt;
}

}  // namespace af::bench
