#pragma once
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"

namespace af {

// The spawner: on a shrinking timer, creates bombs and enemies at random heights, now and
// then an extra object, at most one gray cube and one special laser per run; publishes
// the scroll speed.
class generator final : public Behaviour {
public:
    Template SuperLazer;           // once, when the points pass 10; may be empty
    Template GrayCube;
    float GrayChance = 1;          // percent per tick
    bool WasGray = false;
    std::vector<Template> boom2;   // extra objects
    int SecondBoomOften = 10;
    bool RandomBoom2 = false;
    std::vector<Template> boomers; // regular objects
    int limit = 200;
    float time = 2;                // seconds between ticks, game time
    float speed = -6;              // scroll speed published at creation
    float stepSpeed = 0.05f;
    float stepTime = 0.02f;
    float SpeedMultiple = 1.2f;
    float score = 0;               // the run's points, copied each frame

    // Spawning allowed; shared by every spawner, kept across scene loads.
    static bool start;

    void awake() override;
    void update() override;

    void set();
    void AddSpeed();  // kept by the rules; nothing binds it
    void DelSpeed();  // kept by the rules; nothing binds it
    Routine Timer();
    void Tick();
};

}  // namespace af
