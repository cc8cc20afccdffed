#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/cache.h"

namespace af {

class Behaviour;

// The behaviours one pass calls, in creation order, and nothing else: a pass reads the
// list, not the behaviours it skips. One that leaves leaves a hole, so that a pass under
// way keeps its place; one that comes back takes its old place again. Joining or leaving
// during a pass behaves as if every behaviour were in the list and checked when reached:
// one reached later in the pass is called, one already passed is not.
class DispatchList {
public:
    void add(Behaviour& b, std::uint64_t order);
    void remove(Behaviour& b, std::uint64_t order);
    bool empty() const { return calls_.size() == holes_; }
    // Closes the holes of a list that may not run for a while (no fixed steps at time
    // scale 0), so that they do not pile up.
    void tidy() {
        if (crowded() && !running_) compact();
    }

    template <class F>
    void run(F&& call) {
        assert(!running_ && "a pass within a pass of the same list");
        if (crowded()) compact();
        running_ = true;
        for (cursor_ = 0; cursor_ < calls_.size(); ++cursor_) {
            // The behaviours lie wherever they were made: ask for one a few calls ahead.
            if (cursor_ + kAhead < calls_.size()) detail::prefetch(calls_[cursor_ + kAhead]);
            if (Behaviour* b = calls_[cursor_]) call(*b);
        }
        running_ = false;
    }

private:
    static constexpr std::size_t kAhead = 8;
    // Holes are closed once they are a good part of the list, not every pass: closing
    // moves every entry after the first hole, and the oldest behaviours leave first.
    bool crowded() const { return holes_ > 32 && holes_ * 4 > calls_.size(); }
    std::size_t find(std::uint64_t order) const;
    void compact();

    // Side by side: what a pass reads, and the creation order (holes keep theirs) that
    // only joining and leaving search.
    std::vector<Behaviour*> calls_;  // null: a hole
    std::vector<std::uint64_t> orders_;
    std::size_t holes_ = 0;
    std::size_t firstHole_ = 0;  // no hole before it
    std::size_t cursor_ = 0;     // the entry being called while running
    bool running_ = false;
};

}  // namespace af
