#pragma once
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"

namespace af {

class Main;
class SceneObject;
class generator;

// The run's music and the arc's completion: a calm track until the first tap, then an
// action track; once the first action track's length has passed the arc is completed,
// the bombs are cleared, the spawner rests six seconds and the track loops faster.
class music final : public Behaviour {
public:
    Ref<Animator> completed;                   // plays "completing"
    std::vector<Ref<SceneObject>> obs;         // the bombs found at the last completion
    float LoopSpeed = 0.35f;
    std::vector<std::shared_ptr<AudioClip>> relax{3};
    bool ActionMoment = false;
    std::vector<std::shared_ptr<AudioClip>> action{3};

    // The current run's music source and its loop pitch; kept by the process.
    static Ref<AudioSource> audioSource;
    static float MusicPitch;

    static constexpr float kRestSeconds = 6;

    void start() override;

    void OnClick();
    void Complete();
    Routine MusicCheck();

private:
    // Room for every bomb an arc could have out when it ends, had at the start.
    static constexpr std::size_t kBombs = 256;
    std::vector<SceneObject*> found_;

    // A random entry; null when the list is empty.
    std::shared_ptr<AudioClip> pick(const std::vector<std::shared_ptr<AudioClip>>& clips);
};

// The boss fight: the spawner stops at 36 s, the boss's guns open fire at 48 s, the
// spawner returns at 100 s; the closing scene loads as soon as the boss is gone.
class BOSSFIGHT final : public Behaviour {
public:
    static constexpr const char* kClosingScene = "A11_end";

    Ref<SceneObject> TV;
    std::vector<Ref<SceneObject>> guns{3};
    std::vector<Ref<generator>> gen{2};  // only how many entries it holds counts

    void Bossfight();
    Routine fight();
    Routine Check();
};

// Hears the run's first press, from the tap area or the key alike, and passes it on to
// what the scene binds to it: the action track, and in the boss arc the fight.
class RunStartCue final : public Behaviour {
public:
    Ref<Main> run;
    Ref<music> track;
    Ref<BOSSFIGHT> boss;

    void update() override;
};

// On a win: keeps the score as "scorePublic" and says so in the log.
class winning final : public Behaviour {
public:
    void awake() override;
};

}  // namespace af
