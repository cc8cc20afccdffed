/*
 * Holds back the end panel and disturbs the cameras after a loss, and writes the run's duration as
 * text. Enabling the panel restarts a clock, and each update works from the time elapsed since
 * then, so frame rate does not alter the timing. The cameras are put back once per enabling,
 * whether the shake runs out, the player wants calm or the panel is disabled first.
 */
#include "run/death_beat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "run/run_controller.h"
#include "state/keys.h"

namespace af {

void DeathBeat::onEnable() {
    since_ = engine().time().unscaledTime;
    calm_ = prefs().get(keys::kReduceFlashing) != 0;
    settled_ = false;
    UiGroup* g = object().get<UiGroup>();
    if (!g) g = &object().add<UiGroup>();
    g->alpha = 0;
    g->takesInput = false;
    update();
}

void DeathBeat::onDisable() { settleCameras(); }

void DeathBeat::update() {
    const float t = static_cast<float>(engine().time().unscaledTime - since_);
    if (UiGroup* g = object().get<UiGroup>()) {
        g->takesInput = t >= beat;
        // With beat 0.7 and kFade 0.2 the panel is half drawn at 0.8 s and solid at 0.9.
        g->alpha = std::clamp((t - beat) / kFade, 0.0f, 1.0f);
    }
    if (settled_) return;
    if (calm_ || t >= std::max(kShake, kFlash)) {
        settleCameras();
        return;
    }
    cameras_.clear();
    engine().findAllOfType<Camera>(cameras_);
    // From the visual stream: a shake must not shift what the gameplay stream deals next.
    Random& r = engine().visualRandom();
    // Strength falls linearly: at t = 0.07, k is 0.8 and each axis strays by at most 0.144 units.
    const float k = std::max(0.0f, 1.0f - t / kShake);
    const Vec2 shake{r.range(-1.0f, 1.0f) * kShakeUnits * k, r.range(-1.0f, 1.0f) * kShakeUnits * k};
    const float flash = t < kFlash ? kFlashAlpha * (1.0f - t / kFlash) : 0.0f;
    for (Camera* c : cameras_) {
        if (c->target) continue;  // a picture drawn into a texture is shaken with its screen
        c->shake = shake;
        c->flash = {1, 1, 1, flash};
    }
}

void DeathBeat::settleCameras() {
    if (settled_) return;
    settled_ = true;
    cameras_.clear();
    engine().findAllOfType<Camera>(cameras_);
    for (Camera* c : cameras_) {
        c->shake = {0, 0};
        c->flash.a = 0;
    }
}

void SurvivalTime::start() {
    if (const Main* run = engine().findOfType<Main>(true)) seconds_ = run->survived;
}

void SurvivalTime::update() {
    Text* t = object().get<Text>();
    if (!t) return;
    const std::string& label = prefs().get(keys::kLang) == keys::kEnglish ? ENG : RUS;
    // Labels are compared by address, so the text is rebuilt only when the language changes; the
    // seconds were fixed in start().
    if (shownLabel_ == &label) return;
    shownLabel_ = &label;
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(seconds_));
    t->text = label + number + (&label == &ENG ? " s" : " с");
}

}  // namespace af
