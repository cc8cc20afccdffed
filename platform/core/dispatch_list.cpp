/*
 * Keeps two parallel arrays, behaviours and their creation numbers, sorted by number. Leaving only
 * nulls an entry and keeps its number, so a binary search finds the old place when the behaviour
 * returns. compact closes the holes, and only between passes.
 */
#include "platform/core/dispatch_list.h"

#include <algorithm>

namespace af {

std::size_t DispatchList::find(std::uint64_t order) const {
    // Most joiners are the newest behaviours.
    if (orders_.empty() || orders_.back() < order) return orders_.size();
    auto it = std::lower_bound(orders_.begin(), orders_.end(), order);
    return static_cast<std::size_t>(it - orders_.begin());
}

void DispatchList::add(Behaviour& b, std::uint64_t order) {
    // Holes make room before the list grows: a steady scene then never allocates here.
    if (holes_ && !running_ && calls_.size() == calls_.capacity()) compact();
    const std::size_t at = find(order);
    if (at < orders_.size() && orders_[at] == order) {
        assert(!calls_[at] && "added twice");
        calls_[at] = &b;
        // firstHole_ may now name a filled entry: it promises only that no hole lies before it.
        --holes_;
        return;
    }
    calls_.insert(calls_.begin() + static_cast<std::ptrdiff_t>(at), &b);
    orders_.insert(orders_.begin() + static_cast<std::ptrdiff_t>(at), order);
    // With cursor_ at 3, an insert at 1 moves the running entry to 4; the cursor follows, or that
    // behaviour would be called twice.
    if (running_ && at <= cursor_) ++cursor_;  // the pass has been there already
    if (holes_ && at <= firstHole_) ++firstHole_;
}

void DispatchList::remove(Behaviour& b, std::uint64_t order) {
    const std::size_t at = find(order);
    assert(at < calls_.size() && calls_[at] == &b && "removing what is not listed");
    (void)b;
    calls_[at] = nullptr;
    if (holes_++ == 0 || at < firstHole_) firstHole_ = at;
}

void DispatchList::compact() {
    assert(!running_);
    std::size_t keep = firstHole_;
    for (std::size_t i = firstHole_; i < calls_.size(); ++i) {
        if (!calls_[i]) continue;
        calls_[keep] = calls_[i];
        orders_[keep] = orders_[i];
        ++keep;
    }
    calls_.resize(keep);
    orders_.resize(keep);
    holes_ = 0;
    firstHole_ = 0;
}

}  // namespace af
