// The contact filter and the listener that only records begun and ended pairs.
#include "platform/physics/detail/contact_log.h"

namespace af::detail {

bool OwnFixturesApart::ShouldCollide(b2Fixture* a, b2Fixture* b) { return recOf(a).owner != recOf(b).owner; }

void ContactLog::BeginContact(b2Contact* c) { begun.push_back(keyOf(*c)); }
void ContactLog::EndContact(b2Contact* c) { ended.push_back(keyOf(*c)); }

}  // namespace af::detail
