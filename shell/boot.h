#pragma once
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/render/components.h"

namespace af {

// The boot screen. On the first launch it plays an installer that writes the first
// settings and marks the game installed; on every later visit it hides the installer and
// its connecting step opens the scene stored under "SavedLVL".
class progress final : public Behaviour {
public:
    std::vector<Ref<SceneObject>> Mains;  // the installer's objects, hidden once installed
    int loadState = 0;                    // 1 once the connecting step has begun
    Ref<SceneObject> Flowchart0;          // the scripted sequence after the installation
    Ref<SceneObject> LangText;
    Ref<SceneObject> BackendConsole;
    std::vector<Ref<Animator>> Buttoms;
    Ref<SceneObject> BlackScreenObj;
    Ref<SceneObject> WhiteScreenObj;
    Ref<SceneObject> LoadingObj;
    Ref<Text> Console;
    Ref<Animator> WhiteScreen, BlackScreen, Loading;  // fetched at creation

    // The states the boot screen's animators play.
    static constexpr const char* kFadeIn = "Fade_in";
    static constexpr const char* kTurnOn = "Turn_on";
    static constexpr const char* kTurnOff = "Turn_off";

    void awake() override;
    void update() override;

    // Begins the installation (the language buttons call it).
    void StartLoading();
    // Starts the connecting step; does nothing before the game is installed or once begun.
    void LoadingInSystem();

    // The console lines of the installation, in order.
    static const std::vector<std::string>& installLines();

private:
    Routine Starting();
    Routine LoadingGame();
    void ScreenDrop();
    void say(const std::string& line);
};

}  // namespace af
