/*
 * Finds pairs of overlapping boxes, checking a coarse grid of counts before it walks the tree.
 * Creating or moving a box files its fat box through place(), either under the grid cells it
 * covers or in big_, and queues its id in moves_. When pairs are wanted, mayMeet() uses the counts
 * and big_ to decide whether walk() is needed, and the tree reports its hits to QueryCallback().
 * Skipping a walk loses no pair only while the filing matches the tree's fat boxes.
 */
#include "platform/physics/detail/pair_finder.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace af::detail {

bool Coverage::spanOf(const b2AABB& box, Span& span) {
    // Within this, a float's floor is exact in a double and cell numbers fit in 32 bits.
    constexpr double kFar = 1e6;
    const double lx = box.lowerBound.x, ly = box.lowerBound.y, ux = box.upperBound.x, uy = box.upperBound.y;
    // Negated as a whole so that a NaN bound, which fails its comparison, is refused too.
    if (!(lx >= -kFar && ly >= -kFar && ux <= kFar && uy <= kFar && lx <= ux && ly <= uy)) return false;
    const auto x0 = static_cast<std::int32_t>(std::floor(lx)), x1 = static_cast<std::int32_t>(std::floor(ux));
    const auto y0 = static_cast<std::int32_t>(std::floor(ly)), y1 = static_cast<std::int32_t>(std::floor(uy));
    // A span this short cannot wrap onto itself in the table, so add() raises each cell once.
    // Bounds 0.5 to 15.9 give cells 0 to 15 and pass; 0.5 to 16.2 reach cell 16 and fail.
    if (x1 - x0 >= kMaxCells || y1 - y0 >= kMaxCells) return false;
    span = {x0, y0, x1, y1};
    return true;
}

bool Coverage::add(const Span& s) {
    constexpr std::uint16_t kFull = std::numeric_limits<std::uint16_t>::max();
    // Every cell is checked before one is raised, so a refusal leaves no partial count behind.
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x)
            if (counts_[at(x, y)] == kFull) return false;
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x) ++counts_[at(x, y)];
    return true;
}

void Coverage::remove(const Span& s) {
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x) {
            assert(counts_[at(x, y)] > 0 && "a box removed that was not counted");
            --counts_[at(x, y)];
        }
}

bool Coverage::alone(const Span& s) const {
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x)
            if (counts_[at(x, y)] != 1) return false;
    return true;
}

std::int32_t PairFinder::createProxy(const b2AABB& box, void* userData) {
    const std::int32_t id = tree_.CreateProxy(box, userData);
    if (static_cast<std::size_t>(id) >= proxies_.size()) proxies_.resize(static_cast<std::size_t>(id) + 1);
    Proxy& p = proxies_[static_cast<std::size_t>(id)];
    p = {};
    p.userData = userData;
    p.moved = true;
    place(id);
    moves_.push_back(id);
    return id;
}

void PairFinder::destroyProxy(std::int32_t id) {
    // Blanked, not erased: the other entries keep their order, and a later box given this id is
    // not walked for the old one.
    std::replace(moves_.begin(), moves_.end(), id, kNull);
    unplace(id);
    proxies_[static_cast<std::size_t>(id)] = {};
    tree_.DestroyProxy(id);
}

void PairFinder::moveProxy(std::int32_t id, const b2AABB& box, const b2Vec2& displacement) {
    if (!tree_.MoveProxy(id, box, displacement)) return;
    Proxy& p = proxies_[static_cast<std::size_t>(id)];
    // A box put back into the cells it covered already leaves the counts as they are.
    Coverage::Span s;
    if (p.bigAt >= 0 || !Coverage::spanOf(tree_.GetFatAABB(id), s) || !(s == p.span)) {
        unplace(id);
        place(id);
    }
    p.moved = true;
    moves_.push_back(id);
}

bool PairFinder::QueryCallback(std::int32_t id) {
    if (id == query_) return true;
    // With 3 and 7 both moved, walking 3 skips 7 and walking 7 records the pair. This needs the
    // moved flags to stay set until the last walk is done.
    if (proxies_[static_cast<std::size_t>(id)].moved && id > query_) return true;
    pairs_.push_back({std::min(id, query_), std::max(id, query_)});
    return true;
}

// Exact where it says no: boxes that overlap share a cell, or one of them is not counted.
bool PairFinder::mayMeet(std::int32_t q) const {
    const Proxy& p = proxies_[static_cast<std::size_t>(q)];
    if (p.bigAt >= 0 || !coverage_.alone(p.span)) return true;
    const b2AABB& box = tree_.GetFatAABB(q);
    for (const std::int32_t b : big_)
        if (b2TestOverlap(tree_.GetFatAABB(b), box)) return true;
    return false;
}

void PairFinder::walk(std::int32_t q) {
    query_ = q;
    tree_.Query(this, tree_.GetFatAABB(q));
    query_ = kNull;
}

void PairFinder::place(std::int32_t id) {
    Proxy& p = proxies_[static_cast<std::size_t>(id)];
    Coverage::Span s;
    if (Coverage::spanOf(tree_.GetFatAABB(id), s) && coverage_.add(s)) {
        p.span = s;
        p.bigAt = -1;
        return;
    }
    p.bigAt = static_cast<std::int32_t>(big_.size());
    big_.push_back(id);
}

void PairFinder::unplace(std::int32_t id) {
    Proxy& p = proxies_[static_cast<std::size_t>(id)];
    if (p.bigAt < 0) {
        coverage_.remove(p.span);
        return;
    }
    // The last entry fills the gap: taking 4 out of {4, 9, 6} leaves {6, 9}, and 6 gets place 0.
    // When id is itself the last, bigAt is rewritten here, so its reset has to come afterwards.
    const std::int32_t last = big_.back();
    big_[static_cast<std::size_t>(p.bigAt)] = last;
    proxies_[static_cast<std::size_t>(last)].bigAt = p.bigAt;
    big_.pop_back();
    p.bigAt = -1;
}

}  // namespace af::detail
