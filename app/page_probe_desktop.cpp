#include "app/page_probe.h"

namespace af {

void exposeToPage(Engine&) {}

}  // namespace af
