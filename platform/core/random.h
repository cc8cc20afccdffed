#pragma once
#include <cstdint>

namespace af {

// A small, fast generator with our own range rules, so that a seed replays the same
// run on every build and library version.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint32_t next();
    // lo < hi: lo .. hi-1; lo > hi: hi+1 .. lo; lo == hi: lo.
    int range(int lo, int hi);
    // Both ends included.
    float range(float lo, float hi);
    float value01();  // [0, 1], both ends included

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

}  // namespace af
