// A fresh engine, an in-memory store and process values at their start for every case.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/body.h"
#include "platform/store/store.h"
#include "tests/support/build.h"
#include "tests/support/fresh_state.h"
#include "run/process_values.h"

namespace af::testing {

constexpr float kFrame = 1.0f / 60;

// Remembers every object a template has built, in order.
struct Made {
    std::vector<Ref<SceneObject>> objects;
    std::size_t count() const { return objects.size(); }
    SceneObject& at(std::size_t i) const { return *objects.at(i); }
};

// A table row's name for test ids: letters and digits kept, anything else becomes '_'.
inline std::string rowName(const std::string& s) {
    std::string out;
    for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}
inline std::string rowName(float f) {
    const std::string text = std::to_string(f);  // six decimals
    return rowName(text.substr(0, text.find('.') + 3));
}

class RunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine.random().reseed(20240611);
    }
    Store& store() { return fresh.store(); }

    SceneObject& object(const std::string& name, const std::string& tag = "Untagged",
                        SceneObject* parent = nullptr) {
        SceneObject* o = nullptr;
        engine.build([&] {
            o = &engine.create(name, parent);
            o->setTag(tag);
        });
        return *o;
    }

    // Adds T inside a build scope, so `configure` runs before T is awoken.
    template <class T>
    T& make(SceneObject& on, const std::function<void(T&)>& configure = {}) {
        return testing::addConfigured<T>(engine, on, configure);
    }

    // An object with a collider, to hand to contact callbacks.
    Collider& collider(const std::string& tag, Vec3 at = {}) {
        SceneObject& o = object(tag + " contact", tag);
        o.setPosition(at);
        Collider* c = nullptr;
        engine.build([&] { c = &o.add<Collider>(); });
        c->isTrigger = true;
        return *c;
    }

    // A template that builds one object named `name`, tagged `tag`, and records it.
    Template tmpl(const std::string& name, std::shared_ptr<Made> made, const std::string& tag = "Untagged",
                  Vec3 localOffset = {}) {
        return [name, tag, made, localOffset](Engine& e) -> SceneObject& {
            SceneObject& o = e.create(name);
            o.setTag(tag);
            o.setLocalPosition(localOffset);
            made->objects.push_back(Ref<SceneObject>(o));
            return o;
        };
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    // Frames until the game clock has moved on by at least `seconds` (at most one frame more).
    void runFor(double seconds) {
        const double until = engine.time().time + seconds - 1e-6;
        for (int guard = 0; engine.time().time < until && guard < 100000; ++guard) engine.frame(kFrame);
    }

    bool logged(const std::string& line) const {
        const auto& lines = Log::lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t loggedCount(const std::string& line) const {
        const auto& lines = Log::lines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    static std::size_t alive(const Made& m) {
        return static_cast<std::size_t>(std::count_if(m.objects.begin(), m.objects.end(), [](const Ref<SceneObject>& r) {
            return r && !r->destroyed();
        }));
    }

    FreshState fresh;
    Engine engine;

private:
};

}  // namespace af::testing
