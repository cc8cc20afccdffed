#pragma once
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace af {

class Main;
class player2;
class SceneObject;

// Applies the active module to the run at creation and publishes the run's damages and
// shot delay; runs the adaptive loop of module 7.
class ModuleManager final : public Behaviour {
public:
    Ref<player2> ziku;          // found among the children at creation
    Ref<Main> main;             // found on the same object at creation
    float Lazer_dmg = 0.5f;
    float Shot_dmg = 0.1f;
    float ShotDelay = 0.8f;
    Template Sunrise;           // laser of modules 3 and 9
    Template BlackBullets;      // shot of module 1
    std::vector<Ref<SceneObject>> Guns;
    Ref<SceneObject> COD;
    int ActiveModuleID = 0;     // used when "ActiveModule" is 0 or less; then the one applied

    void awake() override;

    Routine MobileUpdate();
    void Module10();  // kept by the rules; nothing binds it
    void lvlUp(float a);

private:
    void activateGun(std::size_t index);
    void activateAllGuns();
};

}  // namespace af
