// Adding a behaviour in a build scope, so that a test's settings are in place before it wakes.
#pragma once
#include <functional>

#include "platform/core/engine.h"

namespace af::testing {

template <class T>
T& addConfigured(Engine& engine, SceneObject& on, const std::function<void(T&)>& configure = {}) {
    T* b = nullptr;
    engine.build([&] {
        b = &on.add<T>();
        if (configure) configure(*b);
    });
    return *b;
}

}  // namespace af::testing
