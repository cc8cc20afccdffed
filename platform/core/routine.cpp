#include "platform/core/routine.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace af {

namespace {
// Size classes of 64 bytes up to 2 KiB; larger frames go to the heap.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 32;
struct FreeLists {
    std::vector<void*> lists[kClasses];
    std::size_t made[kClasses] = {};
    ~FreeLists() {
        for (auto& list : lists)
            for (void* p : list) ::operator delete(p);
    }
};
FreeLists& pool() {
    static FreeLists p;
    return p;
}
std::vector<void*>& freeList(std::size_t cls) { return pool().lists[cls]; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t cls = (size + kClass - 1) / kClass;
    if (cls >= kClasses) return ::operator new(size);
    auto& list = freeList(cls);
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    // Room on the free list for every frame of the class, so that giving one back never allocates.
    if (++pool().made[cls] > list.capacity()) list.reserve(std::max<std::size_t>(16, 2 * pool().made[cls]));
    return ::operator new(cls * kClass);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    const std::size_t cls = (size + kClass - 1) / kClass;
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    freeList(cls).push_back(p);
}

void Routine::promise_type::unhandled_exception() {
    Log::write("routine: unhandled exception");
    std::terminate();
}

void waitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    const Time& t = Engine::current().time();
    p.wait = WaitKind::Seconds;
    p.until = t.time + static_cast<double>(seconds);
    p.waitFrame = t.frameCount;
}

void nextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::NextFrame;
    p.waitFrame = Engine::current().time().frameCount;
}

void waitFor::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::Operation;
    p.operation = operation ? operation->shared_from_this() : nullptr;
    p.waitFrame = Engine::current().time().frameCount;
}

}  // namespace af
