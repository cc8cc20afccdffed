#pragma once
// Cache lines: their size, and asking for them before they are read.
#include <cassert>
#include <cstddef>

namespace af::detail {

inline constexpr std::size_t kCacheLine = 64;

// A size taken up to whole lines: blocks of such a size each start on a line.
constexpr std::size_t lineRounded(std::size_t size) { return (size + kCacheLine - 1) / kCacheLine * kCacheLine; }

// Asks for the line holding p ahead of its use, so that a walk over things that lie
// wherever they were made waits for several at once rather than for each in turn. Only a
// hint: it never faults, whatever p is.
inline void prefetch(const void* p) { __builtin_prefetch(p); }
// The same for the bytes [p, p + bytes), which span at most two lines.
inline void prefetch(const void* p, std::size_t bytes) {
    assert(bytes > 0 && bytes <= kCacheLine + 1);
    __builtin_prefetch(p);
    __builtin_prefetch(static_cast<const char*>(p) + bytes - 1);
}

}  // namespace af::detail
