#include "platform/core/background.h"

namespace af {

// No threads in the browser build: the work runs on the main loop at the start of each
// frame, so answers still come a frame after the call that asked, as with a thread.
struct BackgroundWork::Impl {
    std::mutex& mutex;
    Client& client;
    bool running = true;
};

BackgroundWork::BackgroundWork(std::mutex& mutex, Client& client) : impl_(new Impl{mutex, client}) {
    client.begin();
}

BackgroundWork::~BackgroundWork() { stop(); }

void BackgroundWork::wake() {}

void BackgroundWork::frame() {
    if (!impl_->running) return;
    std::unique_lock lock(impl_->mutex);
    if (impl_->client.due()) impl_->client.runDue(lock);
}

void BackgroundWork::stop() {
    if (!impl_->running) return;
    impl_->running = false;
    impl_->client.end();
}

}  // namespace af
