/*
 * Writes starting values straight into statics that outlive a scene, so that one test case cannot
 * colour the next; a new process-wide value needs its own line here.
 */
#include "run/process_values.h"

#include "loadout/music.h"
#include "loadout/units.h"
#include "platform/core/main_thread.h"
#include "run/spawner.h"
#include "run/avatar.h"
#include "shell/glitch.h"
#include "terminal/settings.h"

namespace af {

void resetProcessValues() {
    generator::start = false;
    player2::godMode = false;
    music::MusicPitch = 1.0f;
    music::audioSource.reset();
    AppodealManager::isCreated = false;
    AppodealManager::appKey = AppodealManager::kExampleKey;
    mainThread().clear();
    GlitchText::isCreated = false;
    resetSettingsValues();
}

}  // namespace af
