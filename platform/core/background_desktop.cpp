#include <thread>

#include "platform/core/background.h"

namespace af {

struct BackgroundWork::Impl {
    std::mutex& mutex;
    Client& client;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;

    void run() {
        client.begin();
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || client.due(); });
            if (stopping) break;
            client.runDue(lock);
        }
        lock.unlock();
        client.end();
    }
};

BackgroundWork::BackgroundWork(std::mutex& mutex, Client& client) : impl_(new Impl{mutex, client}) {
    impl_->thread = std::thread([this] { impl_->run(); });
}

BackgroundWork::~BackgroundWork() { stop(); }

void BackgroundWork::wake() { impl_->wake.notify_all(); }

void BackgroundWork::frame() { impl_->wake.notify_all(); }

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
