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
    // Where the stream stands: two generators with equal states give the same numbers.
    std::uint64_t state() const { return state_; }

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

// The visual stream's seed for a gameplay seed: one seed replays both, and the two streams
// never run in step.
inline std::uint64_t visualSeed(std::uint64_t gameplaySeed) { return gameplaySeed ^ 0x9e3779b97f4a7c15ULL; }

}  // namespace af
