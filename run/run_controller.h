#pragma once
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/physics/body.h"
#include "platform/render/components.h"

namespace af {

class Engine;
class SceneObject;

// The run's controller, on the player object: waits for the first press, then starts the
// spawner, the shooting and the extra guns; reverses the avatar on every later press;
// ends the run when the avatar reports a fatal bomb.
class Main final : public Behaviour {
public:
    bool Started = false;
    std::vector<Ref<SceneObject>> Guns;  // extra guns, each with a Gun; empty: none
    int tryCount = 0;                    // stored try count, read before the first frame
    float speedToSet = 0;                // base vertical speed, units per second
    float speed = 0;                     // current vertical speed; 0 until the first press
    int directionVertical = 1;           // +1 up, -1 down
    Ref<SceneObject> textComponent;      // the "clk" object, hidden at the first press
    Ref<Body> rb;
    bool GO = false;                     // game over
    double startedAt = 0;                // game time of the first press
    float survived = 0;                  // game seconds from the first press to the loss
    Ref<SceneObject> player;
    Ref<SceneObject> music;
    bool flymode = false;
    bool fly = false;
    Ref<Animator> anim;
    bool IsNeeded = false;
    Ref<SceneObject> ifTrueObj;
    Ref<SceneObject> gameover;

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    // A run left for another scene lets the screen sleep again.
    void onDestroy() override;

    void OnClickDown();
    void OnClickUp();
    void Lose();
    void Lucky();
    void reward();
    Routine GunsActivate();
    Routine Wait(float delayInSecs);
    void SetActiveObjs();
};

// True once the scene's run has been lost. The score is paid out then, so what is still
// flying (bombs toward the score zone, shots at enemies) must not add to it any more.
bool runLost(const Engine& engine);

}  // namespace af
