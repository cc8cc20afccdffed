#pragma once
#include <cstddef>
#include <vector>

#include "platform/core/cache.h"

namespace af::detail {

// Storage for objects and components that come and go all the time: blocks of a few
// size classes carved from chunks and kept on free lists, so that spawning in steady
// play does not reach the heap, and things of one size (a behaviour type, most often)
// lie close together. Single-threaded, like the engine.
void* poolTake(std::size_t size);
void poolGive(void* p, std::size_t size) noexcept;
// Makes sure the pool has room for at least half an arena of new blocks without asking the
// heap, so that play after a scene's build does not, when it reaches a new peak of objects.
void poolReserve();

// For the small lists every object carries (its components, its children).
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(poolTake(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { poolGive(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace af::detail

namespace af {
// For short lists made and dropped all the time: an object's components, a build's roots.
template <class T>
using PoolVector = std::vector<T, detail::PoolAllocator<T>>;
}  // namespace af
