/*
 * Writes configured values to the store, progress only when it is higher: a stored 3 stays 3 when
 * `Progress` is 2.
 */
#include "shell/store_writers.h"

#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

void SetPlayerPrefs::SetInt() { prefs().setInt(name, value); }

void SetPlayerPrefsFloat::start() { SetFloat(); }
void SetPlayerPrefsFloat::SetFloat() { prefs().setFloat(name, value); }

void progress_set::awake() {
    if (prefs().get(keys::kPlayerLevel) < Progress) prefs().set(keys::kPlayerLevel, Progress);
}

}  // namespace af
