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
// Frames are carved from chunks, a few dozen at a time, so that a run whose routines
// grow in number allocates seldom, and never to give a frame back.
constexpr std::size_t kPerChunk = 32;
struct FreeLists {
    std::vector<void*> lists[kClasses];
    std::size_t made[kClasses] = {};
    std::vector<void*> chunks;
    ~FreeLists() {
        for (void* c : chunks) ::operator delete(c);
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
    FreeLists& p = pool();
    p.made[cls] += kPerChunk;
    list.reserve(p.made[cls]);  // room for every frame of the class to come back
    if (p.chunks.size() == p.chunks.capacity()) p.chunks.reserve(std::max<std::size_t>(16, 2 * p.chunks.size()));
    auto* chunk = static_cast<char*>(::operator new(cls * kClass * kPerChunk));
    p.chunks.push_back(chunk);
    for (std::size_t i = kPerChunk; i-- > 1;) list.push_back(chunk + i * cls * kClass);
    return chunk;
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
