#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace af {

class SceneObject;

// Scene data of the end panel: one more try on the counter that `crashes` shows.
class TryTally final : public Behaviour {
public:
    void awake() override;
};

// A try counter out of 100; at 100 it reveals "Button1".
class crashes final : public Behaviour {
public:
    static constexpr int kTries = 100;

    Ref<Text> textComponent;
    int tryCountPrivate = 0;
    Ref<SceneObject> button1;
    Ref<SceneObject> label;  // says what the count is; hidden with it

    void start() override;
    void update() override;

private:
    int shown_ = -1;
};

// The best score of the arc being played, after a label in the chosen language.
class Stats final : public Behaviour {
public:
    Ref<Text> Crashes;
    float crashesInt = 0;
    std::string RUS, ENG;

    void start() override;
    void update() override;

private:
    const std::string* shownLabel_ = nullptr;
};

// Restarts the arc by loading its scene again.
class restart_game final : public Behaviour {
public:
    void RestartArc();
};

// Reloads the scene, or loads another by build index and resets the try counter.
class fastRestard final : public Behaviour {
public:
    int room = 0;

    void Reload();
};

}  // namespace af
