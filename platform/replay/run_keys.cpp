/*
 * Collects the store keys a run touches by acting as the store's watcher, and on destruction gives
 * the place back to the earlier watcher.
 */
#include "platform/replay/run_keys.h"

namespace af {

RunKeys::RunKeys(const Engine& engine, Store& store, std::vector<Recording::StoredValue>* startValues)
    : engine_(engine), store_(store), previous_(store.watch()), start_(startValues) {
    touched_.reserve(256);
    store_.setWatch(this);
}

RunKeys::~RunKeys() {
    if (store_.watch() == this) store_.setWatch(previous_);
}

bool RunKeys::note(std::string_view key) {
    if (touched_.find(key) != touched_.end()) return false;
    touched_.emplace(key);
    return true;
}

void RunKeys::read(std::string_view key) {
    // running() is tested before note(), so a read between frames cannot mark a key and hide the
    // run's own first read.
    if (!engine_.running() || !note(key) || !start_) return;
    if (const Store::Value* v = store_.peek(key)) start_->push_back({std::string(key), *v});
}

void RunKeys::written(std::string_view key) { note(key); }

}  // namespace af
