/*
 * Finds case by binary search over sorted runs of code points.
 */
#include "platform/core/case_map.h"

namespace af::detail {

int lowerCase(int cp) { return caseByTable(kLowerRuns, cp); }
int upperCase(int cp) { return caseByTable(kUpperRuns, cp); }

}  // namespace af::detail
