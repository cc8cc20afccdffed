/*
 * Sends the clock changes of its behaviours through one checked setter; the scale is a single
 * engine value, so the latest call wins.
 */
#include "shell/time_scale.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace af {

void setTimeScale(Engine& engine, float scale) {
    // Written as a negation so that NaN, which fails the comparison, is refused along with
    // negatives.
    if (!(scale >= 0)) {
        Log::write("time scale " + std::to_string(scale) + " refused; using 0");
        scale = 0;
    }
    engine.time().timeScale = scale;
}

void timestep::awake() { setTimeScale(engine(), TimeStep); }

void timer::awake() {
    setTimeScale(engine(), 1);
    if (SceneObject* o = self.get()) o->setActive(false);
}

void timer::start() {
    if (SceneObject* o = self.get()) o->setActive(false);
}

void errorBox_scr::awake() { setTimeScale(engine(), 0); }

void errorBox_scr::IgnoreButton() {
    setTimeScale(engine(), 1);
    engine().destroy(object());
}

void errorBox_scr::DeleteButton() { engine().quit(); }

}  // namespace af
