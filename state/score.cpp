/*
 * Splits off the fraction to treat exact halves apart, since std::round sends those away from
 * zero.
 */
#include "state/score.h"

#include <cmath>

namespace af {

float roundScore(float score) {
    const double value = score;
    const double whole = std::trunc(value);
    const double fraction = value - whole;
    if (fraction == 0.5 || fraction == -0.5) {
        // For -3.5 whole is -3, odd, so it steps to -4.
        const bool even = std::fmod(whole, 2.0) == 0.0;
        return static_cast<float>(even ? whole : whole + (value < 0 ? -1.0 : 1.0));
    }
    return static_cast<float>(std::round(value));
}

}  // namespace af
