#include "platform/core/dispatch_list.h"

#include <algorithm>

namespace af {

std::size_t DispatchList::find(std::uint64_t order) const {
    // Most joiners are the newest behaviours.
    if (entries_.empty() || entries_.back().order < order) return entries_.size();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), order,
                               [](const Entry& e, std::uint64_t o) { return e.order < o; });
    return static_cast<std::size_t>(it - entries_.begin());
}

void DispatchList::add(Behaviour& b, std::uint64_t order) {
    const std::size_t at = find(order);
    if (at < entries_.size() && entries_[at].order == order) {
        assert(!entries_[at].b && "added twice");
        entries_[at].b = &b;
        --holes_;
        return;
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), Entry{order, &b});
    if (running_ && at <= cursor_) ++cursor_;  // the pass has been there already
    if (holes_ && at <= firstHole_) ++firstHole_;
}

void DispatchList::remove(Behaviour& b, std::uint64_t order) {
    const std::size_t at = find(order);
    assert(at < entries_.size() && entries_[at].b == &b && "removing what is not listed");
    (void)b;
    entries_[at].b = nullptr;
    if (holes_++ == 0 || at < firstHole_) firstHole_ = at;
}

void DispatchList::compact() {
    assert(!running_);
    auto from = entries_.begin() + static_cast<std::ptrdiff_t>(firstHole_);
    entries_.erase(std::remove_if(from, entries_.end(), [](const Entry& e) { return !e.b; }), entries_.end());
    holes_ = 0;
    firstHole_ = 0;
}

}  // namespace af
