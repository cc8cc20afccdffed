/*
 * Runs a repeating wait-and-spawn routine whose ticks also raise the pace. Points come in from the
 * store through update(), and the scroll speed goes back out through it. The routine runs from
 * awake(), but its ticks do nothing until set() raises the shared start flag.
 */
#include "run/spawner.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

bool generator::start = false;

namespace {
constexpr float kMaxHeight = 3.25f;
constexpr float kRegularDepth = -21;
constexpr float kSuperLazerAfter = 10;
constexpr float kSlowShrinkBelow = 0.5f;
constexpr float kSlowShrink = 0.002f;
}  // namespace

void generator::awake() {
    Store& store = prefs();
    // A nonzero stored value for this arc counts as a gray cube already spawned, so Tick() never
    // rolls for one.
    if (store.get(keys::grayKey(store.get(keys::kCurrentArc))) != 0) WasGray = true;
    store.set(keys::kSpeed, speed);
    startRoutine(Timer());
    GrayChance += store.get(keys::kAdditionalChance);
}

void generator::update() { score = static_cast<float>(prefs().get(keys::kPoints)); }

void generator::set() { start = true; }

void generator::AddSpeed() { prefs().set(keys::kSpeed, prefs().get(keys::kSpeed) * SpeedMultiple); }

void generator::DelSpeed() { prefs().set(keys::kSpeed, prefs().get(keys::kSpeed) / SpeedMultiple); }

Routine generator::Timer() {
    for (;;) {
        co_await waitSeconds{time};
        Tick();
    }
}

void generator::Tick() {
    if (!start) return;
    Engine& e = engine();
    Random& rnd = e.random();
    SceneObject* self = &object();
    const float x = self->position().x;

    if (score > kSuperLazerAfter && SuperLazer) {
        // Emptying the member makes this a single spawn, at the first tick that sees 11 points or
        // more.
        Template once = std::move(SuperLazer);
        SuperLazer = nullptr;
        e.instantiate(once, {x, 0, 0}, 0, self);
    }

    // Zero points are excluded because 0 is a multiple of any interval. With SecondBoomOften at
    // 10, scores of 10, 20 and 30 qualify.
    if (score != 0 && SecondBoomOften != 0 && std::fmod(score, static_cast<float>(SecondBoomOften)) == 0 &&
        !boom2.empty()) {
        const auto& t = boom2[static_cast<std::size_t>(rnd.range(0, static_cast<int>(boom2.size())))];
        const float y = RandomBoom2 ? rnd.range(-kMaxHeight, kMaxHeight) : 0.0f;
        if (t) e.instantiate(t, {x, y, 0}, 0, self);
    }

    // A scene without a gray cube simply never has one.
    if (!WasGray && rnd.range(0.0f, 100.0f) < GrayChance && GrayCube) {
        // The gray cube replaces this tick's regular object.
        WasGray = true;
        const float y = rnd.range(-kMaxHeight, kMaxHeight);
        e.instantiate(GrayCube, {x, y, kRegularDepth}, 0, self);
        Log::write("Gray spawned.");
    } else if (!boomers.empty()) {
        const auto& t = boomers[static_cast<std::size_t>(rnd.range(0, static_cast<int>(boomers.size())))];
        const float y = rnd.range(-kMaxHeight, kMaxHeight);
        if (t) e.instantiate(t, {x, y, kRegularDepth}, 0, self);
    }

    if (score < static_cast<float>(limit)) {
        // Timer() reads the new wait on its next pass. From 2 s, steps of 0.02 take about 75 ticks
        // to reach 0.5 s, then shrink to 0.002. Subtracting stepSpeed from a negative speed
        // quickens the scroll: -6 becomes -6.05.
        time -= time > kSlowShrinkBelow ? stepTime : kSlowShrink;
        prefs().set(keys::kSpeed, prefs().get(keys::kSpeed) - stepSpeed);
    }
}

}  // namespace af
