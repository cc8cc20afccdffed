// The listener that only records begun and ended pairs.
#include "platform/physics/detail/contact_log.h"

namespace af::detail {

void ContactLog::BeginContact(b2Contact* c) { begun.push_back(keyOf(*c)); }
void ContactLog::EndContact(b2Contact* c) { ended.push_back(keyOf(*c)); }

}  // namespace af::detail
