#pragma once
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace af {

// A beat between a loss and its end panel: on the panel, which the run shows at once,
// it holds the panel undrawn and deaf for `beat` seconds while the screen shakes and
// flashes (unless the player turned that off), then fades it in. Real seconds: a loss in
// a lucky slow motion must not stretch it.
class DeathBeat final : public Behaviour {
public:
    static constexpr float kBeat = 0.7f;
    static constexpr float kFade = 0.2f;
    static constexpr float kShake = 0.35f;
    static constexpr float kShakeUnits = 0.18f;
    static constexpr float kFlash = 0.18f;
    static constexpr float kFlashAlpha = 0.55f;

    float beat = kBeat;

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void settleCameras();
    std::vector<Camera*> cameras_;
    double since_ = 0;
    bool calm_ = false;   // the player asked for no shake or flash
    bool settled_ = false;
};

// "TIME 12.3 s" on the end panel: the run's game seconds from its first press.
class SurvivalTime final : public Behaviour {
public:
    std::string ENG = "TIME ";
    std::string RUS = "ВРЕМЯ ";
    void start() override;
    void update() override;

private:
    const std::string* shownLabel_ = nullptr;
    float seconds_ = 0;
};

}  // namespace af
