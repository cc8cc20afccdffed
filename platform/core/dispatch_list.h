#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace af {

class Behaviour;

// The behaviours one pass calls, in creation order, and nothing else: a pass reads the
// list, not the behaviours it skips. One that leaves leaves a hole (closed before the next
// pass), so that a pass under way keeps its place; one that comes back takes its old place
// again. Joining or leaving during a pass behaves as if every behaviour were in the list
// and checked when reached: one reached later in the pass is called, one already passed
// is not.
class DispatchList {
public:
    void add(Behaviour& b, std::uint64_t order);
    void remove(Behaviour& b, std::uint64_t order);
    bool empty() const { return entries_.size() == holes_; }
    // Closes the holes of a list that may not run for a while (no fixed steps at time
    // scale 0), so that they do not pile up.
    void tidy() {
        if (holes_ && !running_) compact();
    }

    template <class F>
    void run(F&& call) {
        assert(!running_ && "a pass within a pass of the same list");
        if (holes_) compact();
        running_ = true;
        for (cursor_ = 0; cursor_ < entries_.size(); ++cursor_)
            if (Behaviour* b = entries_[cursor_].b) call(*b);
        running_ = false;
    }

private:
    struct Entry {
        std::uint64_t order;
        Behaviour* b;  // null: a hole
    };
    std::size_t find(std::uint64_t order) const;
    void compact();

    std::vector<Entry> entries_;
    std::size_t holes_ = 0;
    std::size_t firstHole_ = 0;  // no hole before it
    std::size_t cursor_ = 0;     // the entry being called while running
    bool running_ = false;
};

}  // namespace af
