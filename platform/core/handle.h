#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace af {

// Everything that can be destroyed while others still refer to it derives from Handled.
// It holds a slot in a process-wide table and the slot's generation, so a Ref taken
// earlier turns null once the thing is gone instead of dangling.
class Handled {
public:
    Handled();
    virtual ~Handled();
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;

    std::uint32_t handleIndex() const { return index_; }
    std::uint32_t handleGeneration() const { return generation_; }

private:
    std::uint32_t index_;
    std::uint32_t generation_;
};

namespace detail {
// Slot i holds the live thing whose index is i, or null. A slot is only a pointer: the
// generation is read from the thing itself, on the line its user reads next anyway, so
// a resolution touches one small slot. A plain global, so that reading it costs no
// guard; it moves only when the table grows.
inline Handled** handleTable = nullptr;
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            index_ = p->handleIndex();
            generation_ = p->handleGeneration();
        }
    }
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const {
        if (index_ == kNone) return nullptr;
        Handled* p = detail::handleTable[index_];
        return p && p->handleGeneration() == generation_ ? static_cast<T*>(p) : nullptr;
    }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing a handle whose target is gone");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() {
        index_ = kNone;
        generation_ = 0;  // as a handle made null, so that every null handle is equal
    }
    bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::uint32_t index_ = kNone;
    std::uint32_t generation_ = 0;
};

}  // namespace af
