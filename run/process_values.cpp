#include "run/process_values.h"

#include "loadout/ad_hooks.h"
#include "loadout/music_pitch.h"
#include "run/generator.h"
#include "run/player2.h"
#include "shell/glitch.h"
#include "terminal/settings.h"

namespace af {

void resetProcessValues() {
    generator::start = false;
    player2::godMode = false;
    musicState::MusicPitch = 1.0f;
    ads::tryShowAd = nullptr;
    ads::showRewardAd = nullptr;
    GlitchText::isCreated = false;
    resetSettingsValues();
}

}  // namespace af
