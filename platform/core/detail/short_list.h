#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/core/pool.h"

namespace af::detail {

// What an object's list of components holds: the component it owns, read like the
// owning pointer it replaces. The list deletes it; the holder itself is a plain word.
template <class T>
struct Held {
    T* p;
    T* get() const { return p; }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

// A list of one-word things that keeps its first N inside its owner and moves to a
// block of the engine's pool once it holds more: most objects carry a component or two
// and no children, and then reading the list follows no pointer and making one takes
// no block.
template <class E, std::size_t N>
class ShortList {
    static_assert(std::is_trivially_copyable_v<E> && sizeof(E) == sizeof(void*));
    static_assert(N >= 1);

public:
    ShortList() {}
    ShortList(const ShortList&) = delete;
    ShortList& operator=(const ShortList&) = delete;
    ~ShortList() {
        if (spilled()) poolGive(many_, capacity_ * sizeof(E));
    }

    E* begin() { return data(); }
    E* end() { return data() + size_; }
    const E* begin() const { return data(); }
    const E* end() const { return data() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    E& operator[](std::size_t i) {
        assert(i < size_);
        return data()[i];
    }
    const E& operator[](std::size_t i) const {
        assert(i < size_);
        return data()[i];
    }
    const E& at(std::size_t i) const { return (*this)[i]; }
    const E& front() const { return (*this)[0]; }
    const E& back() const { return (*this)[size_ - 1]; }

    void reserve(std::size_t n) {
        if (n > capacity_) moveTo(n);
    }
    void push_back(E e) {
        if (size_ == capacity_) moveTo(capacity_ < 4 ? 8 : 2 * std::size_t{capacity_});
        data()[size_++] = e;
    }
    // Drops every element `drop` says so of, keeping the others in order; the block
    // stays for what comes next.
    template <class Pred>
    void eraseIf(Pred&& drop) {
        E* d = data();
        std::uint32_t keep = 0;
        for (std::uint32_t i = 0; i < size_; ++i)
            if (!drop(d[i])) d[keep++] = d[i];
        size_ = keep;
    }
    void clear() { size_ = 0; }

private:
    bool spilled() const { return capacity_ > N; }
    E* data() { return spilled() ? many_ : inline_; }
    const E* data() const { return spilled() ? many_ : inline_; }
    void moveTo(std::size_t room) {
        assert(room <= UINT32_MAX);
        auto* block = static_cast<E*>(poolTake(room * sizeof(E)));
        std::memcpy(static_cast<void*>(block), data(), size_ * sizeof(E));
        if (spilled()) poolGive(many_, capacity_ * sizeof(E));
        many_ = block;
        capacity_ = static_cast<std::uint32_t>(room);
    }

    union {
        E inline_[N];
        E* many_;
    };
    std::uint32_t size_ = 0, capacity_ = N;
};

}  // namespace af::detail
