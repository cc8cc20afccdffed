#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace af::detail {

// A list whose first N elements live inside its owner and the rest on the heap, so that
// the usual handful costs no pointer to follow. Elements past size() in the inline part
// are kept as default values. The inline part comes first and the overflow is one
// pointer, so an owner that reads the first elements every frame reads one short run.
template <class T, std::size_t N>
class SmallList {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return i < N ? inline_[i] : (*heap_)[i - N]; }
    const T& operator[](std::size_t i) const { return i < N ? inline_[i] : (*heap_)[i - N]; }

    void push_back(T v) {
        if (size_ < N) {
            inline_[size_] = std::move(v);
        } else {
            if (!heap_) heap_ = std::make_unique<std::vector<T>>();
            heap_->push_back(std::move(v));
        }
        ++size_;
    }
    void pop_back() {
        --size_;
        if (size_ >= N)
            heap_->pop_back();
        else
            inline_[size_] = T{};
    }
    void resize(std::size_t n) {
        while (size_ > n) pop_back();
        while (size_ < n) push_back(T{});
    }
    void assign(std::size_t n, const T& v) {
        resize(0);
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
    std::array<T, N> inline_{};
    std::uint32_t size_ = 0;
    std::unique_ptr<std::vector<T>> heap_;  // made once the inline part is full
};

}  // namespace af::detail
