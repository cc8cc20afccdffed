#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"

namespace af {

class Engine;

// Records the scene that the launch screen opens next time.
class save2 final : public Behaviour {
public:
    std::string scene;

    void SaveScene();
};

// Runs a recorder as soon as it is created.
class call final : public Behaviour {
public:
    Ref<save2> tgScript;

    void awake() override;
};

// A resume point by build index, the L key to the map, and the reset of every stored value.
class save final : public Behaviour {
public:
    bool CanSave = true;
    bool CanLoad = true;
    int scene = 0;

    static constexpr int kMapIndex = 10;

    void start() override;
    void update() override;
    // Records `scene` as the resume point and writes the save file at once.
    void saving();
    // Opens the recorded resume point at once, if there is one.
    void loading();
    // Forgets everything stored: the next launch is a first start again.
    void ResetData();
};

// A complete reset, as the reset control promises: a first start. Everything of the scene
// stops at once (so that no behaviour writes a key again in this frame), the glitch that
// follows the player from scene to scene ends, the store is erased through `eraser`, the
// run's process-wide values go back to their first state, and the launch screen loads.
void startOver(Engine& e, save& eraser);

// Opens a scene as soon as it is created, running the clock while it loads.
class sceneman final : public Behaviour {
public:
    int where = 0;

    void awake() override;

private:
    Routine Load();
};

// Closes the application.
class quit final : public Behaviour {
public:
    void Quit();
};

}  // namespace af
