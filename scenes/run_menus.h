#pragma once
#include "platform/core/engine.h"

namespace af {

class pause;

namespace kit {
class Scope;
}

// The rooms of a run's pause menu under `panel`, with its play control "ResumeButton":
// it resumes the run, or goes to the room chosen.
void addRoomMenu(kit::Scope& s, SceneObject& panel, pause& p);

// The download screen over a run whose arc hides a file, inactive until the file is touched.
SceneObject& addDownloadScreen(kit::Scope& s, SceneObject& canvas);

// The rooms that the pause menu sells, by scene name.
struct RoomOffer {
    const char* scene;
    float price;
};
inline constexpr RoomOffer kRooms[] = {{"MainMenu", 50}, {"Lounge", 300}};

}  // namespace af
