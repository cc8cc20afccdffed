#pragma once
// The world's broad phase: Box2D's broad phase built again on Box2D's tree, finding the
// same pairs in the same order (the order contacts are told in follows it), but without
// walking the tree for a moved box that nothing else can overlap. Most boxes in a busy
// run overlap nothing, and those walks were a fifth of a crowded frame.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

namespace af::detail {

// How many boxes cover each cell of a grid of one-metre cells, laid over the world as
// a torus, so that a small table serves a world of any size. A box that overlaps another
// shares a covered cell with it; cells shared by boxes far apart only cost a walk of the
// tree that finds nothing.
class Coverage {
public:
    struct Span {
        std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // cells, inclusive
        bool operator==(const Span&) const = default;
    };

    Coverage() : counts_(kSide * kSide, 0) {}
    // False for a box too large, too far out or not finite to be counted cell by cell.
    static bool spanOf(const b2AABB& box, Span& span);
    // False, counting nothing, where a cell's count is full.
    bool add(const Span& s);
    void remove(const Span& s);
    // Whether no other counted box covers any cell of s, itself counted.
    bool alone(const Span& s) const;

private:
    static constexpr std::int32_t kSide = 512;  // a power of two: cells wrap with a mask
    static constexpr std::int32_t kMaxCells = 16;  // per side of a box counted
    static std::size_t at(std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(x & (kSide - 1)) + static_cast<std::size_t>(y & (kSide - 1)) * kSide;
    }
    std::vector<std::uint16_t> counts_;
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
            if (q != kNull && mayMeet(q)) walk(q);
        for (const Pair& p : pairs_) addPair(proxies_[p.a].userData, proxies_[p.b].userData);
        for (const std::int32_t q : moves_)
            if (q != kNull) proxies_[q].moved = false;
        moves_.clear();
    }

    // Box2D's tree calls this for each box it finds: a pair unless it is the box asked
    // about, or one moved too that will find this one when its own turn comes.
    bool QueryCallback(std::int32_t id);

private:
    struct Proxy {
        void* userData = nullptr;
        Coverage::Span span;
        std::int32_t bigAt = -1;  // its place among the boxes not counted, if it is one
        bool moved = false;       // as the tree's own flag: made or put in anew since the last pairs
    };
    struct Pair {
        std::int32_t a, b;
    };

    bool mayMeet(std::int32_t q) const;
    void walk(std::int32_t q);
    void place(std::int32_t id);
    void unplace(std::int32_t id);

    b2DynamicTree tree_;
    std::vector<Proxy> proxies_;  // by proxy id: the tree's node ids, some of them inner nodes
    std::vector<std::int32_t> big_;  // boxes the coverage does not count
    std::vector<std::int32_t> moves_;
    std::vector<Pair> pairs_;
    Coverage coverage_;
    std::int32_t query_ = kNull;
};

}  // namespace af::detail
