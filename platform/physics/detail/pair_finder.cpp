#include "platform/physics/detail/pair_finder.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace af::detail {

bool Coverage::spanOf(const b2AABB& box, Span& span) {
    // Within this, a float's floor is exact in a double and cell numbers fit in 32 bits.
    constexpr double kFar = 1e6;
    const double lx = box.lowerBound.x, ly = box.lowerBound.y, ux = box.upperBound.x, uy = box.upperBound.y;
    if (!(lx >= -kFar && ly >= -kFar && ux <= kFar && uy <= kFar && lx <= ux && ly <= uy)) return false;
    const auto x0 = static_cast<std::int32_t>(std::floor(lx)), x1 = static_cast<std::int32_t>(std::floor(ux));
    const auto y0 = static_cast<std::int32_t>(std::floor(ly)), y1 = static_cast<std::int32_t>(std::floor(uy));
    if (x1 - x0 >= kMaxCells || y1 - y0 >= kMaxCells) return false;
    span = {x0, y0, x1, y1};
    return true;
}

std::uint32_t Coverage::count(std::uint64_t key) const {
    for (std::size_t i = home(key);; i = next(i)) {
        const Slot& s = slots_[i];
        if (s.count == 0) return 0;
        if (s.key == key) return s.count;
    }
}

void Coverage::add(const Span& s) {
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x) {
            if (2 * (used_ + 1) > slots_.size()) grow();
            const std::uint64_t key = keyOf(x, y);
            std::size_t i = home(key);
            while (slots_[i].count != 0 && slots_[i].key != key) i = next(i);
            if (slots_[i].count++ == 0) {
                slots_[i].key = key;
                ++used_;
            }
        }
}

void Coverage::remove(const Span& s) {
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x) {
            const std::uint64_t key = keyOf(x, y);
            std::size_t i = home(key);
            while (slots_[i].key != key || slots_[i].count == 0) {
                assert(slots_[i].count != 0 && "a box removed that was not counted");
                i = next(i);
            }
            if (--slots_[i].count != 0) continue;
            --used_;
            // Shift back the cells after it that would no longer be found past the hole.
            for (std::size_t j = next(i); slots_[j].count != 0; j = next(j)) {
                const std::size_t h = home(slots_[j].key);
                if ((j > i && (h <= i || h > j)) || (j < i && h <= i && h > j)) {
                    slots_[i] = slots_[j];
                    slots_[j].count = 0;
                    i = j;
                }
            }
        }
}

bool Coverage::alone(const Span& s) const {
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x)
            if (count(keyOf(x, y)) != 1) return false;
    return true;
}

void Coverage::clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
}

void Coverage::grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& s : old) {
        if (s.count == 0) continue;
        std::size_t i = home(s.key);
        while (slots_[i].count != 0) i = next(i);
        slots_[i] = s;
    }
}

std::int32_t PairFinder::createProxy(const b2AABB& box, void* userData) {
    const std::int32_t id = tree_.CreateProxy(box, userData);
    if (static_cast<std::size_t>(id) >= proxies_.size()) proxies_.resize(static_cast<std::size_t>(id) + 1);
    Proxy& p = proxies_[static_cast<std::size_t>(id)];
    p = {};
    p.userData = userData;
    p.moved = true;
    p.liveAt = static_cast<std::int32_t>(live_.size());
    live_.push_back({tree_.GetFatAABB(id), id});
    if (!few_) place(id);
    else if (live_.size() >= 2 * kFew) countAll();
    moves_.push_back(id);
    return id;
}

void PairFinder::destroyProxy(std::int32_t id) {
    std::replace(moves_.begin(), moves_.end(), id, kNull);
    if (!few_) unplace(id);
    Proxy& p = proxies_[static_cast<std::size_t>(id)];
    const Live last = live_.back();
    live_[static_cast<std::size_t>(p.liveAt)] = last;
    proxies_[static_cast<std::size_t>(last.id)].liveAt = p.liveAt;
    live_.pop_back();
    p = {};
    tree_.DestroyProxy(id);
    if (!few_ && live_.size() <= kFew) {
        coverage_.clear();
        big_.clear();
        for (const Live& l : live_) proxies_[static_cast<std::size_t>(l.id)].bigAt = -1;
        few_ = true;
    }
}

void PairFinder::countAll() {
    few_ = false;
    for (const Live& l : live_) place(l.id);
}

void PairFinder::moveProxy(std::int32_t id, const b2AABB& box, const b2Vec2& displacement) {
    if (!tree_.MoveProxy(id, box, displacement)) return;
    Proxy& p = proxies_[static_cast<std::size_t>(id)];
    live_[static_cast<std::size_t>(p.liveAt)].box = tree_.GetFatAABB(id);
    // A box put back into the cells it covered already leaves the counts as they are.
    Coverage::Span s;
    if (!few_ && (p.bigAt >= 0 || !Coverage::spanOf(tree_.GetFatAABB(id), s) || !(s == p.span))) {
        unplace(id);
        place(id);
    }
    p.moved = true;
    moves_.push_back(id);
}

bool PairFinder::QueryCallback(std::int32_t id) {
    if (skipped(id, query_)) return true;
    pairs_.push_back({std::min(id, query_), std::max(id, query_)});
    return true;
}

// The tree tells what a box meets in the order of its nodes; that order is only wanted
// where it meets two or more.
void PairFinder::find(std::int32_t q) {
    if (!few_) {
        if (mayMeet(q)) walk(q);
        return;
    }
    const b2AABB box = fatBox(q);
    std::int32_t met = kNull;
    for (const Live& l : live_) {
        if (apart(l.box, box) || skipped(l.id, q)) continue;
        if (met != kNull) {
            walk(q);
            return;
        }
        met = l.id;
    }
    if (met != kNull) pairs_.push_back({std::min(met, q), std::max(met, q)});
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
    if (Coverage::spanOf(tree_.GetFatAABB(id), s)) {
        coverage_.add(s);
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
    const std::int32_t last = big_.back();
    big_[static_cast<std::size_t>(p.bigAt)] = last;
    proxies_[static_cast<std::size_t>(last)].bigAt = p.bigAt;
    big_.pop_back();
    p.bigAt = -1;
}

}  // namespace af::detail
