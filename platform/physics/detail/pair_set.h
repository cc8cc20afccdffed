/*
 * Stores keys by open addressing with linear probing: a key sits in its home slot or in a later
 * one, wrapping at the end. A search stops at an empty slot, so insert() keeps at least half the
 * table empty and erase() closes the hole it makes. The all-ones value marks an empty slot and
 * must not be used as a key.
 */
#pragma once
// A set of 64-bit keys in one flat table: no allocation but when it grows.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace af::detail {

class PairSet {
public:
    explicit PairSet(std::size_t room = 1024) { slots_.assign(roundUp(2 * room), kEmpty); }

    bool contains(std::uint64_t key) const {
        for (std::size_t i = home(key);; i = next(i)) {
            if (slots_[i] == key) return true;
            if (slots_[i] == kEmpty) return false;
        }
    }

    // False when it was there already.
    bool insert(std::uint64_t key) {
        // In a table of 16 slots the ninth key gives 18 > 16, so the table doubles first.
        if (2 * (count_ + 1) > slots_.size()) grow();
        std::size_t i = home(key);
        for (; slots_[i] != kEmpty; i = next(i))
            if (slots_[i] == key) return false;
        slots_[i] = key;
        ++count_;
        return true;
    }

    void erase(std::uint64_t key) {
        std::size_t i = home(key);
        for (; slots_[i] != key; i = next(i))
            if (slots_[i] == kEmpty) return;
        // Shift back the keys after it that would no longer be found past the hole.
        for (std::size_t j = next(i);; j = next(j)) {
            if (slots_[j] == kEmpty) break;
            const std::size_t h = home(slots_[j]);
            // A key stays if its home lies after the hole and no later than j, counted round the
            // end. With i = 15 and j = 1, home 0 stays and home 15 moves back.
            if ((j > i && (h <= i || h > j)) || (j < i && h <= i && h > j)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = kEmpty;
        --count_;
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

    static std::size_t roundUp(std::size_t n) {
        std::size_t p = 16;
        while (p < n) p *= 2;
        return p;
    }
    std::size_t home(std::uint64_t key) const {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<std::size_t>(key) & (slots_.size() - 1);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void grow() {
        std::vector<std::uint64_t> old(2 * slots_.size(), kEmpty);
        old.swap(slots_);
        // insert() counts each key again as it finds its place for the new size.
        count_ = 0;
        for (const std::uint64_t k : old)
            if (k != kEmpty) insert(k);
    }

    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;
};

}  // namespace af::detail
