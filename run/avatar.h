#pragma once
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/physics/body.h"
#include "platform/render/components.h"

namespace af {

class Main;
class SceneObject;

// The avatar: fires at a steady rhythm, fires the laser and raises the shield on request,
// decides what a bomb does (a lucky slow-motion escape or the end of the run) and wraps
// through the corridor's walls. (`Lazer`, `dedEffect`: the game's own spellings.)
class player2 final : public Behaviour {
public:
    Template shot;
    Template Lazer;
    Ref<SceneObject> shield;   // carries a Shield; inactive until raised
    Ref<AudioSource> MusicComp;
    Ref<Animator> LuckyAnim;
    Ref<Animator> zikuAnim;    // the avatar object's own, found at creation
    int multipleChance = 1;    // the luck roll draws 0 .. multipleChance-1; non-zero is lucky
    int CanLucky = 50;         // score from which luck can save the avatar
    Ref<Main> main;
    Template dedEffect;

    // Bomb contacts are ignored while set; shared by the process.
    static bool godMode;

    void awake() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;

    Routine Shooting();
    void GetShot();  // kept by the rules; nothing binds it
    void LazerShot();
    void Defense();
    Routine Recovering();

private:
    Body* body() const;  // own body, else the nearest one above
};

}  // namespace af
