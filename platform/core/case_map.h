#pragma once
#include <algorithm>
#include <iterator>

#include "platform/core/case_map_table.h"

namespace af::detail {

// Unicode's simple lower and upper case of a code point (itself where it has none): from
// utf8proc on the desktop (case_map_desktop.cpp), from the table made from it in the
// browser (case_map_web.cpp), which need not download utf8proc's property database.
int lowerCase(int cp);
int upperCase(int cp);

template <std::size_t N>
int caseByTable(const CaseRun (&runs)[N], int cp) {
    const auto* after = std::upper_bound(std::begin(runs), std::end(runs), cp,
                                         [](int c, const CaseRun& r) { return c < r.from; });
    if (after == std::begin(runs)) return cp;
    const CaseRun& r = *(after - 1);
    const int k = cp - r.from;
    return k % r.step == 0 && k / r.step < r.count ? cp + r.delta : cp;
}

}  // namespace af::detail
