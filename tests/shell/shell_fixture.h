// An engine with the game's build indexes registered as marker scenes, for behaviours
// that open scenes by name or index.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/core/engine.h"
#include "tests/support/build.h"
#include "tests/support/fresh_state.h"

namespace af::testing {

inline constexpr float kFrame = 1.0f / 60;

// Runs a hook once from its update, to act in the middle of a frame as a button would.
class DuringFrame final : public Behaviour {
public:
    std::function<void()> hook;
    void update() override {
        if (hook) std::exchange(hook, nullptr)();
    }
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        static const char* names[] = {"Launch", "ZIKU_ARKADE", "arc_TEMP0", "Loading", "Tutorial", "S", "S1",
                                      "S2",     "A",           "A1",        "MainMenu", "A11",     "A11_end"};
        for (int i = 0; i < 13; ++i) {
            const std::string name = names[i];
            engine.registerScene(name, i, [name](Engine& e) { e.create("in:" + name); });
        }
    }

    template <class T>
    T& make(SceneObject& on, const std::function<void(T&)>& configure = {}) {
        return addConfigured<T>(engine, on, configure);
    }
    template <class T>
    T& make(const std::string& name, const std::function<void(T&)>& configure = {}) {
        SceneObject* o = nullptr;
        engine.build([&] { o = &engine.create(name); });
        return make<T>(*o, configure);
    }
    SceneObject& object(const std::string& name, bool active = true, SceneObject* parent = nullptr) {
        SceneObject& o = engine.create(name, parent);
        o.setActive(active);
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    // Runs frames until the game clock has advanced by `seconds` (or the frame budget ends).
    void runFor(double seconds) {
        const double until = engine.time().time + seconds - 1e-9;
        for (int i = 0; i < 100000 && engine.time().time < until; ++i) engine.frame(kFrame);
    }
    // Runs `fn` inside the next frame, as a button's handler runs.
    void inFrame(std::function<void()> fn) {
        make<DuringFrame>("hook", [&](DuringFrame& d) { d.hook = std::move(fn); });
        engine.frame(kFrame);
    }
    const std::string& scene() const { return engine.activeScene(); }

    FreshState fresh;
    Engine engine;
};

}  // namespace af::testing
