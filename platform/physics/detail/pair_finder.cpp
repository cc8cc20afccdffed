/*
 * Keeps a box for each proxy in a dynamic tree and collects the pairs that moved boxes form,
 * ruling out needless tree queries by a pass over live_ while few_ is set and by cell counts
 * otherwise. Created and reinserted proxies queue their ids in moves_; updatePairs later runs find
 * on them, which settles the answer itself or hands over to walk, whose query returns through
 * QueryCallback into pairs_. While cells are counted, a live proxy is either in the coverage under
 * its stored span or listed in big_, and place and unplace keep that so.
 */
#include "platform/physics/detail/pair_finder.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <new>

namespace af::detail {

bool Coverage::spanOf(const b2AABB& box, Span& span) {
    // Within this, a float's floor is exact in a double and cell numbers fit in 32 bits.
    constexpr double kFar = 1e6;
    const double lx = box.lowerBound.x, ly = box.lowerBound.y, ux = box.upperBound.x, uy = box.upperBound.y;
    // Asked as one negated condition so that a NaN, which fails every comparison, is refused
    // before the casts below.
    if (!(lx >= -kFar && ly >= -kFar && ux <= kFar && uy <= kFar && lx <= ux && ly <= uy)) return false;
    const auto x0 = static_cast<std::int32_t>(std::floor(lx)), x1 = static_cast<std::int32_t>(std::floor(ux));
    const auto y0 = static_cast<std::int32_t>(std::floor(ly)), y1 = static_cast<std::int32_t>(std::floor(uy));
    // Inclusive ends make this a limit of 16 cells a side: x from 0.5 to 16.2 gives 0 and 16,
    // which is 17 cells, and is refused.
    if (x1 - x0 >= kMaxCells || y1 - y0 >= kMaxCells) return false;
    span = {x0, y0, x1, y1};
    return true;
}

void Coverage::centre(std::int32_t x, std::int32_t y) {
    assert(used_ == 0 && "the grid moved under counted boxes");
    // Zeroed pages from the system: only the part the boxes cover is ever touched.
    if (!grid_) grid_.reset(static_cast<std::uint16_t*>(std::calloc(static_cast<std::size_t>(kSide) * kSide, 2)));
    if (!grid_) throw std::bad_alloc();
    x0_ = x - kSide / 2;
    y0_ = y - kSide / 2;
}

std::uint32_t Coverage::count(std::int32_t x, std::int32_t y) const {
    if (inGrid(x, y)) return grid_[at(x, y)];
    const std::uint64_t key = keyOf(x, y);
    // The probe ends because the table is never more than half used, so a free slot is always met.
    for (std::size_t i = home(key);; i = next(i)) {
        const Slot& s = slots_[i];
        if (s.count == 0) return 0;
        if (s.key == key) return s.count;
    }
}

bool Coverage::add(const Span& s) {
    constexpr std::uint16_t kFull = std::numeric_limits<std::uint16_t>::max();
    // All grid cells are checked before any is raised, so a refusal leaves no partial count to
    // undo.
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x)
            if (inGrid(x, y) && grid_[at(x, y)] == kFull) return false;
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x) {
            if (inGrid(x, y)) ++grid_[at(x, y)];
            else addBeyond(keyOf(x, y));
        }
    return true;
}

void Coverage::remove(const Span& s) {
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x) {
            if (!inGrid(x, y)) {
                removeBeyond(keyOf(x, y));
                continue;
            }
            assert(grid_[at(x, y)] > 0 && "a box removed that was not counted");
            --grid_[at(x, y)];
        }
}

bool Coverage::alone(const Span& s) const {
    for (std::int32_t y = s.y0; y <= s.y1; ++y)
        for (std::int32_t x = s.x0; x <= s.x1; ++x)
            if (count(x, y) != 1) return false;
    return true;
}

void Coverage::clear() {
    // Without its grid inGrid is false everywhere, so centre must run again before cells are
    // counted in a grid.
    grid_.reset();
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
}

void Coverage::addBeyond(std::uint64_t key) {
    // Grows before the table could pass half full: with 1024 slots, 512 covered cells fit and the
    // next call doubles it.
    if (2 * (used_ + 1) > slots_.size()) grow();
    std::size_t i = home(key);
    while (slots_[i].count != 0 && slots_[i].key != key) i = next(i);
    if (slots_[i].count++ == 0) {
        slots_[i].key = key;
        ++used_;
    }
}

void Coverage::removeBeyond(std::uint64_t key) {
    std::size_t i = home(key);
    // A freed slot keeps its old key, so the key alone does not prove a match.
    while (slots_[i].key != key || slots_[i].count == 0) {
        assert(slots_[i].count != 0 && "a box removed that was not counted");
        i = next(i);
    }
    if (--slots_[i].count != 0) return;
    --used_;
    // Shift back the cells after it that would no longer be found past the hole.
    for (std::size_t j = next(i); slots_[j].count != 0; j = next(j)) {
        const std::size_t h = home(slots_[j].key);
        // An entry may stay only if its home lies after the hole and no later than its own slot,
        // going round the end of the table. With the hole at 5, an entry at 7 with home 4 moves
        // back, while one with home 6 stays. The second half handles a j that has wrapped to the
        // front.
        if ((j > i && (h <= i || h > j)) || (j < i && h <= i && h > j)) {
            slots_[i] = slots_[j];
            slots_[j].count = 0;
            i = j;
        }
    }
}

void Coverage::grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    // home depends on the table's size, so each entry is placed anew after the swap; keys are
    // unique, so the first free slot will do.
    for (const Slot& s : old) {
        if (s.count == 0) continue;
        std::size_t i = home(s.key);
        while (slots_[i].count != 0) i = next(i);
        slots_[i] = s;
    }
}

std::int32_t PairFinder::createProxy(const b2AABB& box, void* userData) {
    const std::int32_t id = tree_.CreateProxy(box, userData);
    if (static_cast<std::size_t>(id) >= proxies_.size()) {
        proxies_.resize(static_cast<std::size_t>(id) + 1);
        liveAt_.resize(static_cast<std::size_t>(id) + 1, -1);
    }
    Proxy& p = proxies_[static_cast<std::size_t>(id)];
    p = {};
    p.userData = userData;
    p.moved = true;
    liveAt_[static_cast<std::size_t>(id)] = static_cast<std::int32_t>(live_.size());
    live_.push_back({tree_.GetFatAABB(id), id});
    if (!few_) place(id);
    else if (live_.size() >= 2 * kFew) countAll();
    moves_.push_back(id);
    return id;
}

void PairFinder::destroyProxy(std::int32_t id) {
    // The tree may give this id to a later proxy, so its queued moves are blanked; updatePairs
    // passes over kNull.
    std::replace(moves_.begin(), moves_.end(), id, kNull);
    if (!few_) unplace(id);
    const std::int32_t at = liveAt_[static_cast<std::size_t>(id)];
    const Live last = live_.back();
    live_[static_cast<std::size_t>(at)] = last;
    liveAt_[static_cast<std::size_t>(last.id)] = at;
    live_.pop_back();
    // Comes after the last entry's place is updated, so that it also holds when the proxy removed
    // was itself the last.
    liveAt_[static_cast<std::size_t>(id)] = -1;
    proxies_[static_cast<std::size_t>(id)] = {};
    tree_.DestroyProxy(id);
    if (!few_ && live_.size() <= kFew) {
        coverage_.clear();
        big_.clear();
        for (Live& l : live_) {
            proxies_[static_cast<std::size_t>(l.id)].bigAt = -1;
            // moveProxy does not refresh these copies while cells are counted, so they are stale
            // by now.
            l.box = tree_.GetFatAABB(l.id);
        }
        few_ = true;
    }
}

// The grid is laid around the middle of where the boxes are now.
void PairFinder::countAll() {
    few_ = false;
    b2AABB all = live_.front().box;
    for (const Live& l : live_) all.Combine(l.box);
    const b2Vec2 c = all.GetCenter();
    auto cell = [](float v) {
        constexpr float kFar = 1e6f;
        return std::isfinite(v) ? static_cast<std::int32_t>(std::floor(std::clamp(v, -kFar, kFar))) : 0;
    };
    coverage_.centre(cell(c.x), cell(c.y));
    for (const Live& l : live_) place(l.id);
}

void PairFinder::moveProxy(std::int32_t id, const b2AABB& box, const b2Vec2& displacement) {
    // False means the fat box still holds the new one: nothing was reinserted, so no new pairs
    // need looking for.
    if (!tree_.MoveProxy(id, box, displacement)) return;
    Proxy& p = proxies_[static_cast<std::size_t>(id)];
    // Counted boxes are looked up in the tree; the list's are taken again when counting ends.
    if (few_) live_[static_cast<std::size_t>(liveAt_[static_cast<std::size_t>(id)])].box = tree_.GetFatAABB(id);
    // A box put back into the cells it covered already leaves the counts as they are.
    Coverage::Span s;
    // The span is compared only for a counted box; one in big_ has no current span and is placed
    // again, which may get it counted.
    if (!few_ && (p.bigAt >= 0 || !Coverage::spanOf(tree_.GetFatAABB(id), s) || !(s == p.span))) {
        unplace(id);
        place(id);
    }
    p.moved = true;
    moves_.push_back(id);
}

bool PairFinder::QueryCallback(std::int32_t id) {
    // When 3 and 7 have both moved, the query for 3 skips 7 and the query for 7 reports the pair,
    // so it is made once.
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
            // The walk finds the first one met again, so it is not pushed here.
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
    // An uncounted box has no cells to judge by, so it always goes to the tree.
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
        // Uses the stored span, since moveProxy has already changed the tree's box by the time it
        // calls this.
        coverage_.remove(p.span);
        return;
    }
    const std::int32_t last = big_.back();
    big_[static_cast<std::size_t>(p.bigAt)] = last;
    proxies_[static_cast<std::size_t>(last)].bigAt = p.bigAt;
    big_.pop_back();
    // Must come last: if this box was itself the last in big_, the line above the pop has just
    // written its old place back.
    p.bigAt = -1;
}

}  // namespace af::detail
