/*
 * Stops and restarts game time and music together, and polls keys each frame to request the pause;
 * resuming goes through PauseOff(), which no key here calls.
 */
#include "run/pause.h"

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "run/run_controller.h"
#include "state/tags.h"

namespace af {

void pause::SetPause() {
    if (Animator* a = anim.get()) a->play(anims::kPauseOn, 0);
    engine().time().timeScale = 0;
    if (AudioSource* m = Music.get()) m->pause();
}

void pause::PauseOff() {
    engine().time().timeScale = 1;
    if (SceneObject* p = pausePanel.get()) p->setActive(false);
    if (AudioSource* m = Music.get()) m->play();
}

void pause_chek::update() {
    pause* target = Pause.get();
    if (!target) return;
    const Main* run = player.get();
    // Without a controller the run counts as still going, so Escape pauses.
    const bool over = run && run->GO;
    const Input& in = engine().input();
    if (engine().isAndroid()) {
        // The back button pauses even after game over; the menu key only during play.
        if (in.key(Key::Home) || in.key(Key::Escape) || (in.key(Key::Menu) && !over)) target->SetPause();
    }
    if (in.keyDown(Key::Escape) && !over) target->SetPause();
}

}  // namespace af
