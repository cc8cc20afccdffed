/*
 * Produces a repeatable number stream from a seed and maps it to integer and float ranges. reseed
 * sets the state and the stream increment, and each draw goes through next(), which advances the
 * state. An integer range may take several draws or, when both ends are equal, none, which shifts
 * what later callers get.
 */
#include "platform/core/random.h"

namespace af {

void Random::reseed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the generator to reach its full period.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    next();
}

std::uint32_t Random::next() {
    // PCG32 (XSH RR)
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int lo, int hi) {
    if (lo == hi) return lo;
    std::int64_t base, span;
    if (lo < hi) {
        base = lo;
        span = static_cast<std::int64_t>(hi) - lo;
    } else {
        // Descending ranges exclude hi instead: range(5, 2) has base 3 and span 3, giving 3 to 5.
        // 64-bit arithmetic keeps wide spans from overflowing.
        base = static_cast<std::int64_t>(hi) + 1;
        span = static_cast<std::int64_t>(lo) - hi;
    }
    // Rejection keeps every value equally likely.
    const std::uint64_t s = static_cast<std::uint64_t>(span);
    // The largest multiple of s within 2^32. For s = 3 it is 4294967295, so that single draw is
    // repeated.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % s);
    std::uint64_t r;
    do {
        r = next();
    } while (r >= limit);
    return static_cast<int>(base + static_cast<std::int64_t>(r % s));
}

float Random::value01() {
    // A float holds 24 bits exactly; dividing by the largest such value makes 1 reachable.
    return static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float Random::range(float lo, float hi) {
    float v = lo + (hi - lo) * value01();
    // Rounding can land just outside the ends, which may come in either order.
    if (v < (lo < hi ? lo : hi)) v = lo < hi ? lo : hi;
    if (v > (lo < hi ? hi : lo)) v = lo < hi ? hi : lo;
    return v;
}

}  // namespace af
