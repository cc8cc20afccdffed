#pragma once
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/core/pool.h"

namespace af::detail {

// A list whose first N elements live inside its owner and the rest in a block of the
// pool, so that the usual handful costs no pointer to follow and a longer list made and
// dropped with its owner does not reach the heap once the pool is warm. Elements past
// size() in the inline part are kept as default values. The inline part comes first and
// the overflow is one pointer, so an owner that reads the first elements every frame
// reads one short run.
template <class T, std::size_t N>
class SmallList {
    static_assert(alignof(T) <= 16, "the pool's blocks are aligned to 16 bytes");

public:
    SmallList() = default;
    SmallList(SmallList&& o) noexcept
        : inline_(std::move(o.inline_)), size_(o.size_), room_(o.room_), heap_(o.heap_) {
        o.size_ = 0;
        o.room_ = 0;
        o.heap_ = nullptr;
    }
    SmallList& operator=(SmallList&& o) noexcept {
        if (this == &o) return *this;
        release();
        inline_ = std::move(o.inline_);
        size_ = o.size_;
        room_ = o.room_;
        heap_ = o.heap_;
        o.size_ = 0;
        o.room_ = 0;
        o.heap_ = nullptr;
        return *this;
    }
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;
    ~SmallList() { release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return i < N ? inline_[i] : heap_[i - N]; }
    const T& operator[](std::size_t i) const { return i < N ? inline_[i] : heap_[i - N]; }

    // Room for n elements in all, so that filling them takes one block.
    void reserve(std::size_t n) {
        if (n > N + room_) grow(n - N);
    }
    void push_back(T v) {
        if (size_ < N) {
            inline_[size_] = std::move(v);
        } else {
            const std::size_t at = size_ - N;
            if (at == room_) grow(room_ ? 2 * room_ : N > 4 ? N : 4);
            new (&heap_[at]) T(std::move(v));
        }
        ++size_;
    }
    void pop_back() {
        assert(size_ > 0);
        --size_;
        if (size_ >= N)
            heap_[size_ - N].~T();
        else
            inline_[size_] = T{};
    }
    void resize(std::size_t n) {
        while (size_ > n) pop_back();
        reserve(n);
        while (size_ < n) push_back(T{});
    }
    void assign(std::size_t n, const T& v) {
        resize(0);
        reserve(n);
        for (std::size_t i = 0; i < n; ++i) push_back(v);
    }

    template <class List, class V>
    class Iter {
    public:
        Iter(List* l, std::size_t i) : list_(l), i_(i) {}
        V& operator*() const { return (*list_)[i_]; }
        V* operator->() const { return &(*list_)[i_]; }
        Iter& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const Iter& o) const { return i_ == o.i_; }
        bool operator!=(const Iter& o) const { return i_ != o.i_; }

    private:
        List* list_;
        std::size_t i_;
    };
    Iter<SmallList, T> begin() { return {this, 0}; }
    Iter<SmallList, T> end() { return {this, size_}; }
    Iter<const SmallList, const T> begin() const { return {this, 0}; }
    Iter<const SmallList, const T> end() const { return {this, size_}; }

private:
    std::size_t spilled() const { return size_ > N ? size_ - N : 0; }
    void grow(std::size_t room) {
        T* block = static_cast<T*>(poolTake(room * sizeof(T)));
        const std::size_t n = spilled();
        for (std::size_t i = 0; i < n; ++i) {
            new (&block[i]) T(std::move(heap_[i]));
            heap_[i].~T();
        }
        if (heap_) poolGive(heap_, room_ * sizeof(T));
        heap_ = block;
        room_ = static_cast<std::uint32_t>(room);
    }
    void release() {
        for (std::size_t i = 0, n = spilled(); i < n; ++i) heap_[i].~T();
        if (heap_) poolGive(heap_, room_ * sizeof(T));
        heap_ = nullptr;
        room_ = 0;
    }

    std::array<T, N> inline_{};
    std::uint32_t size_ = 0;
    std::uint32_t room_ = 0;  // of the block
    T* heap_ = nullptr;       // the elements past the inline part
};

}  // namespace af::detail
