#pragma once
#include <coroutine>
#include <cstddef>
#include <memory>
#include <utility>

namespace af {

// Routines are coroutines owned by a behaviour. They run at once up to their first
// wait, resume in the routine pass of a later frame, and end when they return or when
// their behaviour's object is destroyed or deactivated.
struct AsyncOperation : std::enable_shared_from_this<AsyncOperation> {
    bool done = false;
    float progress = 0;
};

enum class WaitKind { None, Seconds, NextFrame, Operation };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;           // game clock for Seconds
        long long waitFrame = -1;   // frame in which the wait began
        std::shared_ptr<AsyncOperation> operation;
        bool cancelled = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from a pool so that starting routines in steady play does not allocate.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// co_await waitSeconds(s): resumes at the first routine pass of a later frame at which
// the game clock has reached now + s.
struct waitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// co_await nextFrame(): resumes in the next frame's routine pass, whatever the time scale.
struct nextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// co_await waitFor(op): resumes once an asynchronous operation (a scene load) is done.
// Awaiters own nothing: GCC 12 may destroy a co_await operand's temporaries twice, so the
// promise takes the shared ownership instead. A null operation resumes next frame.
struct waitFor {
    explicit waitFor(const std::shared_ptr<AsyncOperation>& op) : operation(op.get()) {}
    AsyncOperation* operation;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace af
