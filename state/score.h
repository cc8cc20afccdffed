#pragma once

namespace af {

// Nearest whole number, halves to even, worked out in double precision: 2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2. Used wherever a score becomes units, a best score, a shown
// number or a leaderboard entry, and nowhere else.
float roundScore(float score);

}  // namespace af
