#pragma once
// The world's broad phase: Box2D's broad phase built again on Box2D's tree, finding the
// same pairs in the same order (the order contacts are told in follows it), but walking
// the tree only where the order of what a moved box meets is in question: when it meets
// two or more. Most moved boxes meet nothing or one other, and the walks were a fifth of
// a crowded frame.
#include <box2d/box2d.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace af::detail {

// How many boxes cover each cell of a grid of one-metre cells over the whole plane: a box
// that overlaps another shares a covered cell with it, and boxes far apart share none,
// however large the world. The cells of four square kilometres around where the boxes
// were when counting began are a plain grid (its memory taken from the system as it is
// first written); the cells beyond it, a table of those covered.
class Coverage {
public:
    struct Span {
        std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // cells, inclusive
        bool operator==(const Span&) const = default;
    };

    Coverage() { slots_.resize(kFirstRoom); }
    // False for a box too large, too far out or not finite to be counted cell by cell.
    static bool spanOf(const b2AABB& box, Span& span);
    // Where the grid lies, around this cell; only while nothing is counted.
    void centre(std::int32_t x, std::int32_t y);
    // False, counting nothing, where a cell's count is full.
    bool add(const Span& s);
    void remove(const Span& s);
    // Whether no other counted box covers any cell of s, itself counted.
    bool alone(const Span& s) const;
    void clear();
    std::size_t cells() const { return used_; }  // covered beyond the grid

private:
    static constexpr std::int32_t kMaxCells = 16;  // per side of a box counted
    static constexpr std::int32_t kSide = 2048;    // of the grid
    static constexpr std::size_t kFirstRoom = 1024;
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t count = 0;  // 0: the slot is free
    };
    bool inGrid(std::int32_t x, std::int32_t y) const {
        return static_cast<std::uint32_t>(x - x0_) < static_cast<std::uint32_t>(kSide) &&
               static_cast<std::uint32_t>(y - y0_) < static_cast<std::uint32_t>(kSide) && grid_;
    }
    std::size_t at(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(x - x0_) + static_cast<std::size_t>(y - y0_) * kSide;
    }
    static std::uint64_t keyOf(std::int32_t x, std::int32_t y) {
        return (std::uint64_t{static_cast<std::uint32_t>(x)} << 32) | static_cast<std::uint32_t>(y);
    }
    std::size_t home(std::uint64_t key) const {
        key ^= key >> 29;
        key *= 0xbf58476d1ce4e5b9ULL;
        key ^= key >> 32;
        return static_cast<std::size_t>(key) & (slots_.size() - 1);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }
    std::uint32_t count(std::int32_t x, std::int32_t y) const;
    void addBeyond(std::uint64_t key);
    void removeBeyond(std::uint64_t key);
    void grow();
    struct Release {
        void operator()(std::uint16_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint16_t[], Release> grid_;  // while counting
    std::int32_t x0_ = 0, y0_ = 0;     // the grid's first cell
    std::vector<Slot> slots_;  // a power of two, at most half used
    std::size_t used_ = 0;
};

class PairFinder {
public:
    static constexpr std::int32_t kNull = b2_nullNode;

    std::int32_t createProxy(const b2AABB& box, void* userData);
    void destroyProxy(std::int32_t id);
    void moveProxy(std::int32_t id, const b2AABB& box, const b2Vec2& displacement);
    const b2AABB& fatBox(std::int32_t id) const { return tree_.GetFatAABB(id); }
    bool overlap(std::int32_t a, std::int32_t b) const { return b2TestOverlap(fatBox(a), fatBox(b)); }

    // Every pair made by a box that moved since the last call with a box it overlaps,
    // each once (as Box2D's broad phase tells them), lower proxy id first.
    template <class F>
    void updatePairs(F&& addPair) {
        pairs_.clear();
        for (const std::int32_t q : moves_)
            if (q != kNull) find(q);
        for (const Pair& p : pairs_) addPair(proxies_[p.a].userData, proxies_[p.b].userData);
        for (const std::int32_t q : moves_)
            if (q != kNull) proxies_[q].moved = false;
        moves_.clear();
    }

    // Box2D's tree calls this for each box it finds: a pair unless it is the box asked
    // about, or one moved too that will find this one when its own turn comes.
    bool QueryCallback(std::int32_t id);

    // Whether the boxes are few enough to be looked through one by one.
    bool few() const { return few_; }

private:
    struct Live {
        b2AABB box;  // the tree's fat box, at hand for a pass over them all
        std::int32_t id;
    };
    struct Proxy {
        void* userData = nullptr;
        Coverage::Span span;
        std::int32_t bigAt = -1;   // its place among the boxes not counted, if it is one
        bool moved = false;        // as the tree's own flag: made or put in anew since the last pairs
    };
    struct Pair {
        std::int32_t a, b;
    };

    // Up to this many boxes, a moved box is tested against each; from twice as many, the
    // coverage says which can meet nothing. Between, whichever was in use stays.
    static constexpr std::size_t kFew = 32;

    void find(std::int32_t q);
    bool mayMeet(std::int32_t q) const;
    void walk(std::int32_t q);
    void place(std::int32_t id);
    void unplace(std::int32_t id);
    void countAll();
    // b2TestOverlap's answer, without a branch for each side.
    static bool apart(const b2AABB& a, const b2AABB& b) {
        return (b.lowerBound.x > a.upperBound.x) | (b.lowerBound.y > a.upperBound.y) |
               (a.lowerBound.x > b.upperBound.x) | (a.lowerBound.y > b.upperBound.y);
    }
    bool skipped(std::int32_t id, std::int32_t q) const {
        return id == q || (proxies_[static_cast<std::size_t>(id)].moved && id > q);
    }

    b2DynamicTree tree_;
    std::vector<Proxy> proxies_;  // by proxy id: the tree's node ids, some of them inner nodes
    std::vector<std::int32_t> liveAt_;  // by proxy id: its place in the list of live boxes
    std::vector<Live> live_;
    std::vector<std::int32_t> big_;  // boxes the coverage does not count
    std::vector<std::int32_t> moves_;
    std::vector<Pair> pairs_;
    Coverage coverage_;
    bool few_ = true;
    std::int32_t query_ = kNull;
};

}  // namespace af::detail
