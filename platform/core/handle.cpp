#include "platform/core/handle.h"

namespace af {
namespace detail {
std::vector<HandleSlot>& handleSlots() {
    static std::vector<HandleSlot> slots;
    return slots;
}
static std::vector<std::uint32_t>& freeSlots() {
    static std::vector<std::uint32_t> free;
    return free;
}
}  // namespace detail

Handled::Handled() {
    auto& slots = detail::handleSlots();
    auto& free = detail::freeSlots();
    if (!free.empty()) {
        index_ = free.back();
        free.pop_back();
    } else {
        index_ = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
        // The free list never holds more than there are slots: growing it here, while
        // something is being made, keeps removals from allocating.
        if (free.capacity() < slots.capacity()) free.reserve(slots.capacity());
    }
    slots[index_].ptr = this;
    generation_ = slots[index_].generation;
}

Handled::~Handled() {
    auto& slot = detail::handleSlots()[index_];
    slot.ptr = nullptr;
    ++slot.generation;
    detail::freeSlots().push_back(index_);
}

}  // namespace af
