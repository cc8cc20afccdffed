// Behaviour dispatch, store reads and routine wake-ups against their plain baselines.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/store.h"

namespace {

// bench/main.cpp divides the dispatch and wake-up times by a literal 10000 to get the cost per
// object, so this value and that one must change together.
constexpr int kObjects = 10000;

struct Counter {
    static inline unsigned long long value = 0;
};

// The three classes add different amounts, so their bodies stay distinct and the i % 3 mix changes
// the call target from one object to the next.
class MoverA : public af::Behaviour {
public:
    void update() override { Counter::value += 1; }
};
class MoverB : public af::Behaviour {
public:
    void update() override { Counter::value += 2; }
};
class MoverC : public af::Behaviour {
public:
    void update() override { Counter::value += 3; }
};

// The same work behind a plain virtual call, without the engine.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void update() = 0;
};
struct PlainA : PlainBase {
    void update() override { Counter::value += 1; }
};
struct PlainB : PlainBase {
    void update() override { Counter::value += 2; }
};
struct PlainC : PlainBase {
    void update() override { Counter::value += 3; }
};

void BM_DispatchEngine(benchmark::State& state) {
    af::Log::setEcho(false);
    af::Engine engine;
    engine.build([&] {
        for (int i = 0; i < kObjects; ++i) {
            auto& o = engine.create("o");
            switch (i % 3) {
                case 0: o.add<MoverA>(); break;
                case 1: o.add<MoverB>(); break;
                default: o.add<MoverC>(); break;
            }
        }
    });
    engine.time().timeScale = 0;  // updates only, no fixed steps
    // One untimed frame first, so that whatever the engine does only on a first frame stays out of
    // the figure.
    engine.frame(0.016f);
    for (auto _ : state) {
        engine.frame(0.016f);
        benchmark::DoNotOptimize(Counter::value);
    }
}
BENCHMARK(BM_DispatchEngine);

void BM_DispatchVirtual(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> owned;
    std::vector<PlainBase*> list;
    for (int i = 0; i < kObjects; ++i) {
        switch (i % 3) {
            case 0: owned.push_back(std::make_unique<PlainA>()); break;
            case 1: owned.push_back(std::make_unique<PlainB>()); break;
            default: owned.push_back(std::make_unique<PlainC>()); break;
        }
        // These pointers stay valid while `owned` grows: the objects live on the heap and only the
        // unique_ptrs move.
        list.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (auto* p : list) p->update();
        benchmark::DoNotOptimize(Counter::value);
    }
}
BENCHMARK(BM_DispatchVirtual);

void BM_StoreRead(benchmark::State& state) {
    std::string error;
    auto store = af::Store::open(":memory:", error);
    store->setFloat("speeed", -6.1f);
    // With the key being read this makes 61 entries, as many as BM_MapFind puts in its map, so the
    // ratio of the two compares lookups among equally many keys.
    for (int i = 0; i < 60; ++i) store->setInt("key" + std::to_string(i), i);
    float sum = 0;
    for (auto _ : state) {
        sum += store->getFloat("speeed");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StoreRead);

void BM_MapFind(benchmark::State& state) {
    std::unordered_map<std::string, float> map;
    map["speeed"] = -6.1f;
    for (int i = 0; i < 60; ++i) map["key" + std::to_string(i)] = static_cast<float>(i);
    // Built once outside the loop, so the timed find pays for hashing and comparing but not for
    // constructing a string.
    const std::string key = "speeed";
    float sum = 0;
    for (auto _ : state) {
        auto it = map.find(key);
        // The key was inserted above, so the iterator is never end() and needs no check.
        sum += it->second;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MapFind);

class Sleeper : public af::Behaviour {
public:
    void start() override { startRoutine(loop()); }
    // Never finishes: each resume adds one and suspends again until the next frame, so the timed
    // loop measures wake-ups and not the creation of routines.
    af::Routine loop() {
        for (;;) {
            co_await af::nextFrame();
            Counter::value += 1;
        }
    }
};

void BM_RoutineWake(benchmark::State& state) {
    af::Log::setEcho(false);
    af::Engine engine;
    engine.build([&] {
        for (int i = 0; i < kObjects; ++i) engine.create("r").add<Sleeper>();
    });
    engine.time().timeScale = 0;
    engine.frame(0.016f);
    for (auto _ : state) {
        engine.frame(0.016f);
        benchmark::DoNotOptimize(Counter::value);
    }
}
BENCHMARK(BM_RoutineWake);

}  // namespace
