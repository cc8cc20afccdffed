#include "platform/core/handle.h"

#include <vector>

namespace af {
namespace detail {
namespace {
// Never freed: things may still go after static destruction has begun.
struct HandleBook {
    std::vector<Handled*> slots;               // what handleTable points at
    std::vector<std::uint32_t> generations;    // of each slot, while it is free
    std::vector<std::uint32_t> free;
};
// Room from the start for several times the handles a busy run has alive (under 2,048),
// so that a new peak of objects in play does not grow the book.
constexpr std::size_t kHandles = 8192;
HandleBook& book() {
    static auto* b = [] {
        auto* fresh = new HandleBook;
        fresh->slots.reserve(kHandles);
        fresh->generations.reserve(kHandles);
        fresh->free.reserve(kHandles);
        return fresh;
    }();
    return *b;
}
}  // namespace
}  // namespace detail

Handled::Handled() {
    auto& b = detail::book();
    if (!b.free.empty()) {
        index_ = b.free.back();
        b.free.pop_back();
    } else {
        index_ = static_cast<std::uint32_t>(b.slots.size());
        b.slots.push_back(nullptr);
        b.generations.push_back(0);
        detail::handleTable = b.slots.data();
        // The free list never holds more than there are slots: growing it here, while
        // something is being made, keeps removals from allocating.
        if (b.free.capacity() < b.slots.capacity()) b.free.reserve(b.slots.capacity());
    }
    generation_ = b.generations[index_];
    b.slots[index_] = this;
}

Handled::~Handled() {
    auto& b = detail::book();
    b.slots[index_] = nullptr;
    ++b.generations[index_];
    b.free.push_back(index_);
}

}  // namespace af
