#pragma once
#include <array>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/input.h"
#include "platform/render/components.h"

namespace af {

class SceneObject;

// The settings screen: reduce flashing, the screens' size, the ghost, and which key and pad button
// each control is on. A control button listens for the next key (or pad button) pressed
// and moves the control there; while the screen is up the game below hears no key.
class SettingsScreen final : public Behaviour {
public:
    Ref<Text> flashingLabel, scaleLabel, ghostLabel;
    std::array<Ref<Text>, kControls> keyLabels, padLabels;

    // The sizes the screens cycle through.
    static constexpr std::array<float, 3> kScales{1.0f, 1.15f, 1.3f};

    void onEnable() override;
    void onDisable() override;
    void update() override;

    void ToggleReduceFlashing();
    void NextUiScale();
    void ToggleGhost();
    void Listen(Control c, bool pad);

private:
    void refresh();
    int listening_ = -1;  // the control waiting for its key, or none
    bool listenPad_ = false;
    unsigned heard_ = 0;  // the press count when listening began
};

// Shows the UI at the stored size: each of the canvas's own groups grows about the
// corner or edge it is anchored to, so that it stays on screen. Groups that stretch over
// the screen or are animated keep their size. A screen too full for the stored size takes
// the largest size below it at which no group covers another or leaves the screen.
class UiScale final : public Behaviour {
public:
    Ref<SceneObject> canvas;

    void start() override;
    void lateUpdate() override;

private:
    void apply(float scale);
    void setScale(float scale);
    bool fits(const std::vector<UiRect::Rect>& atOne) const;
    std::vector<UiRect::Rect> footprints() const;
    std::vector<Ref<UiRect>> groups_;
    float wanted_ = 1;
};

}  // namespace af
