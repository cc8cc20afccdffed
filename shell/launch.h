#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace af {

// The launch screen. A first start waits for the start button; a later one opens, 5 s
// after the screen appears, the scene recorded under "LVL" (or "ZIKU_ARKADE").
class LoadScene final : public Behaviour {
public:
    Ref<SceneObject> loading;  // the loading indicator
    Ref<SceneObject> button;   // the start button of a first start
    Ref<SceneObject> lang;     // the language choice, hidden on later starts
    bool firstStart = false;
    std::string sceneID;

    static constexpr float kWait = 5;
    static constexpr const char* kDefaultScene = "ZIKU_ARKADE";

    void awake() override;
    void start() override;
    // The start button.
    void lessgo();

private:
    Routine AsyncLoad();
};

}  // namespace af
