#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"
#include "state/tags.h"

namespace af {

class SceneObject;
class fake_cubes;

// What happens to a hostile object when something touches it. `destructor` is its kind
// ("destroyer": an enemy with hit points; "boom": a bomb) and the tag that removes it.
class destroyer final : public Behaviour {
public:
    Ref<Image> ProgressBar;        // horizontal scale shows HP / HPbase (before each hit)
    Ref<Animator> animator;        // plays "hurt" on every hit
    bool SetHP = false;            // true: keep the own HP; false: take "EnemyHP"
    bool dead = false;
    Ref<fake_cubes> AfterDeath;    // found before the first frame
    std::string destructor = destroyers::kEnemy;  // the game's field name for the kind (state/tags.h)
    Template dedEffect;
    float HP = 0;
    float HPprogress = 0;          // ten times the starting hit points
    Ref<Animator> anim;            // own controller; plays "Shaking" when there is an HPbar
    Ref<SceneObject> HPbar;        // grows with every hit
    float HPbase = 0;              // the scene's HP

    void start() override;
    void onTriggerEnter(Collider& other) override;

    void SelfDestroy();
    void Destroying();
    void TakeDamage(float damage);
    Routine BlackBullet();
    Routine CheckHp();
};

// Leaves debris where an enemy died.
class fake_cubes final : public Behaviour {
public:
    Template AfterDeath;

    void Destroying();
};

}  // namespace af
