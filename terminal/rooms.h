#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace af {

class pause;

// The pause menu's play control: resumes the run, or goes to the room chosen through
// "Loading".
class MenuScript final : public Behaviour {
public:
    Ref<pause> PauseScr;
    std::string Room;     // the scene to go to
    std::string RoomNow;  // the scene that was active at creation

    void awake() override;
    void OnPlayTap();
};

// A room button of the pause menu: bought once, then only chosen.
class SetRoom final : public Behaviour {
public:
    Ref<MenuScript> Menu;
    float Price = 0;
    std::string RoomName;  // the room's scene, and its ownership key
    Ref<Animator> Error;   // "Toaster_fading"
    Ref<Text> SelfText;

    void awake() override;
    void OnTap();
};

// Grey of an owned room's label, 103 of 255.
inline constexpr float kOwnedRoomGrey = 0.40392157f;

}  // namespace af
