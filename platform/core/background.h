#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

namespace af {

// Work that goes on beside the game's frames, as a real ad network or game-services client
// does. On the desktop it runs on a thread of its own; the browser build has no threads,
// so there it runs on the main loop, at the start of each frame. Either way the client's
// answers reach the game through the main-thread queue, never inside the call that asked.
class BackgroundWork {
public:
    class Client {
    public:
        virtual ~Client() = default;
        // With the lock held: whether anything is due now.
        virtual bool due() const = 0;
        // With the lock held: does what is due. May unlock around callbacks; holds the
        // lock again when it returns.
        virtual void runDue(std::unique_lock<std::mutex>& lock) = 0;
        // Where the work runs, before the first job and after the last (own connections).
        virtual void begin() {}
        virtual void end() {}
    };

    // Starts at once. `mutex` guards what the client shares with its work.
    BackgroundWork(std::mutex& mutex, Client& client);
    // Stops (see stop()).
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Something changed (a job was queued, the clock moved): the work looks again.
    // Call without the lock held.
    void wake();
    // The start of a frame on the main thread, after the clock moved. Call without the lock.
    void frame();
    // Ends the work and waits for it; the client's end() has run when it returns. Call
    // before the client's shared state goes.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace af
