#include <chrono>
#include <thread>

#include "platform/core/background.h"

namespace af {

struct BackgroundWork::Impl {
    Impl(std::mutex& m, Client& c) : mutex(m), client(c) {}

    std::mutex& mutex;
    Client& client;
    std::condition_variable wake, settled;
    bool stopping = false;
    bool busy = true;  // until the thread first waits
    std::thread thread;

    void run() {
        client.begin();
        std::unique_lock lock(mutex);
        for (;;) {
            busy = false;
            settled.notify_all();
            wake.wait(lock, [&] { return stopping || client.due(); });
            if (stopping) break;
            busy = true;
            client.runDue(lock);
        }
        lock.unlock();
        client.end();
    }
};

BackgroundWork::BackgroundWork(std::mutex& mutex, Client& client) : impl_(new Impl(mutex, client)) {
    impl_->thread = std::thread([this] { impl_->run(); });
}

BackgroundWork::~BackgroundWork() { stop(); }

void BackgroundWork::wake() { impl_->wake.notify_all(); }

void BackgroundWork::frame() {
    // What is due answers before the frame goes on, as it would between two frames of a
    // player's game: headless frames come far faster than a thread wakes. A client that
    // takes long only delays this frame, never more than the bound.
    constexpr auto kSettleBound = std::chrono::milliseconds(200);
    std::unique_lock lock(impl_->mutex);
    if (!impl_->client.due()) return;
    impl_->wake.notify_all();
    impl_->settled.wait_for(lock, kSettleBound,
                            [&] { return impl_->stopping || (!impl_->busy && !impl_->client.due()); });
}

void BackgroundWork::stop() {
    if (!impl_->thread.joinable()) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();
}

}  // namespace af
