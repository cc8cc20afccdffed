#pragma once
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace af {

class SceneObject;
class Main;

// Freezes and resumes the game.
class pause final : public Behaviour {
public:
    Ref<SceneObject> pausePanel;
    Ref<AudioSource> Music;
    Ref<Animator> anim;  // has the state "PauseOn", which shows the panel

    void SetPause();
    void PauseOff();
};

// Maps the device's keys to the pause.
class pause_chek final : public Behaviour {
public:
    Ref<pause> Pause;
    Ref<Main> player;  // for its game-over flag

    void update() override;
};

}  // namespace af
