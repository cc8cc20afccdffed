#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/engine.h"
#include "platform/replay/recording.h"
#include "platform/store/store.h"

namespace af {

// The keys a run reads or writes, watched on the store while the run lasts. A key the run
// reads before it writes it is noted with its value then, which is its value when the run
// began: what a replay must start from. Only these keys are hashed; the rest of the save is
// none of the run's business.
class RunKeys final : public Store::KeyWatch {
public:
    // `startValues` (may be null) receives each key read before it was written. Only what
    // the game does in `engine`'s frames and scene builds counts: a tool reading between
    // frames (a script's dump, a bot) is no part of the run.
    RunKeys(const Engine& engine, Store& store, std::vector<Recording::StoredValue>* startValues);
    ~RunKeys() override;
    RunKeys(const RunKeys&) = delete;
    RunKeys& operator=(const RunKeys&) = delete;

    void read(std::string_view key) override;
    void written(std::string_view key) override;

    template <class F>
    void forEachTouched(F&& f) const {
        for (const auto& key : touched_) f(key);
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    bool note(std::string_view key);

    const Engine& engine_;
    Store& store_;
    Store::KeyWatch* previous_;
    std::vector<Recording::StoredValue>* start_;
    std::unordered_set<std::string, Hash, std::equal_to<>> touched_;
};

}  // namespace af
