#pragma once
#include <limits>

namespace af {

// A tally kept in the save stops at the largest int rather than wrapping: a save edited
// by hand, or a very long life, must not turn a count negative.
constexpr int incrementSaturated(int count) {
    return count < std::numeric_limits<int>::max() ? count + 1 : count;
}

}  // namespace af
