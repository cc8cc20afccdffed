#include "run/set_hp.h"

#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

void SetHP::start() { prefs().setFloat(keys::kEnemyHp, HP); }

}  // namespace af
