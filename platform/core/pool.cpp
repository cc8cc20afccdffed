#include "platform/core/pool.h"

#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#define AF_POOL_HUGE_PAGES 1
#endif

namespace af::detail {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every block is its own allocation, so that a use after removal
// is still caught.
void* poolTake(std::size_t size) { return ::operator new(size); }
void poolGive(void* p, std::size_t) noexcept { ::operator delete(p); }
void poolReserve() {}
#else

namespace {

constexpr std::size_t kGrain = 16;     // alignment and step of the size classes
constexpr std::size_t kLargest = 1024; // larger things go to the heap
constexpr std::size_t kClasses = kLargest / kGrain + 1;
constexpr std::size_t kChunkBytes = 16 * 1024;
// Chunks are carved from arenas of this size, on its boundary: where the system has huge
// pages, an arena is one of them, and a frame that touches thousands of scattered objects
// does not walk the page tables for each.
constexpr std::size_t kArenaBytes = 2 * 1024 * 1024;

struct Free {
    Free* next;
};

// Never freed: components may still go after static destruction has begun, and the
// chunks stay reachable from here for leak checkers.
struct Pool {
    Free* lists[kClasses] = {};
};
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

struct Arena {
    char* next = nullptr;
    std::size_t left = 0;
};
// The arena chunks are carved from, and the one made ahead to follow it.
struct Arenas {
    Arena now;
    char* standby = nullptr;
};
Arenas& arenas() {
    static Arenas a;
    return a;
}

char* newArena() {
    auto* a = static_cast<char*>(::operator new(kArenaBytes, std::align_val_t{kArenaBytes}));
#ifdef AF_POOL_HUGE_PAGES
    madvise(a, kArenaBytes, MADV_HUGEPAGE);  // only advice: without it, small pages
#endif
    return a;
}

// Line-aligned room for one chunk; a chunk too big for an arena has its own.
char* chunkOf(std::size_t bytes) {
    bytes = lineRounded(bytes);
    if (bytes > kArenaBytes / 4) return static_cast<char*>(::operator new(bytes, std::align_val_t{kCacheLine}));
    Arenas& all = arenas();
    Arena& arena = all.now;
    if (arena.left < bytes) {
        arena.next = all.standby ? all.standby : newArena();
        all.standby = nullptr;
        arena.left = kArenaBytes;
    }
    char* chunk = arena.next;
    arena.next += bytes;
    arena.left -= bytes;
    return chunk;
}

}  // namespace

void* poolTake(std::size_t size) {
    const std::size_t cls = classOf(size ? size : 1);
    if (cls >= kClasses) return ::operator new(size);
    Free*& head = pool().lists[cls];
    if (!head) {
        const std::size_t block = cls * kGrain;
        const std::size_t count = kChunkBytes / block > 4 ? kChunkBytes / block : 4;
        // On a cache line's start, so that blocks of a line's size each take one line.
        char* chunk = chunkOf(block * count);
        for (std::size_t i = count; i-- > 0;) {
            auto* f = reinterpret_cast<Free*>(chunk + i * block);
            f->next = head;
            head = f;
        }
    }
    Free* f = head;
    head = f->next;
    return f;
}

void poolReserve() {
    Arenas& all = arenas();
    if (!all.standby && all.now.left < kArenaBytes / 2) all.standby = newArena();
}

void poolGive(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t cls = classOf(size ? size : 1);
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* f = static_cast<Free*>(p);
    Free*& head = pool().lists[cls];
    f->next = head;
    head = f;
}
#endif

}  // namespace af::detail
