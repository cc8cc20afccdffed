#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace af {

// Work handed to the main thread by other threads (the advertising network's and the game
// services' answers). Any thread may post; the main thread runs what was posted, in order,
// at the start of its next frame.
class MainThreadQueue {
public:
    void post(std::function<void()> fn);
    // Runs everything posted so far; returns how many ran. Main thread only.
    std::size_t runPending();
    void clear();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_, running_;
};

// The process's queue.
MainThreadQueue& mainThread();

}  // namespace af
