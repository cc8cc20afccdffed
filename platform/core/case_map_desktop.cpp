/*
 * Passes each code point straight to utf8proc, keeping no state.
 */
#include "platform/core/case_map.h"

#include <utf8proc.h>

namespace af::detail {

int lowerCase(int cp) { return utf8proc_tolower(cp); }
int upperCase(int cp) { return utf8proc_toupper(cp); }

}  // namespace af::detail
