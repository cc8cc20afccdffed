#include "platform/core/main_thread.h"

namespace af {

void MainThreadQueue::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
}

std::size_t MainThreadQueue::runPending() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return 0;
        running_.swap(pending_);
    }
    const std::size_t n = running_.size();
    // What a handler posts runs next frame, not in this pass.
    for (auto& fn : running_) fn();
    running_.clear();
    return n;
}

void MainThreadQueue::clear() {
    std::lock_guard lock(mutex_);
    pending_.clear();
}

MainThreadQueue& mainThread() {
    static MainThreadQueue queue;
    return queue;
}

}  // namespace af
