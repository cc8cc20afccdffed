#pragma once
#include <cstddef>

namespace af::detail {

// Storage for objects and components that come and go all the time: blocks of a few
// size classes carved from chunks and kept on free lists, so that spawning in steady
// play does not reach the heap, and things of one size (a behaviour type, most often)
// lie close together. Single-threaded, like the engine.
void* poolTake(std::size_t size);
void poolGive(void* p, std::size_t size) noexcept;

}  // namespace af::detail
