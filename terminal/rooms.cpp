/*
 * Lets the pause menu choose a scene and then go to it. SetRoom::OnTap buys or selects a room by
 * writing MenuScript::Room, and nothing loads until OnPlayTap finds it different from RoomNow.
 * Ownership is stored under the room's name, while the choice stays in the menu until play is
 * tapped.
 */
#include "terminal/rooms.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/store/store.h"
#include "run/pause.h"
#include "state/keys.h"

namespace af {

void MenuScript::awake() {
    RoomNow = engine().activeScene();
    Room = RoomNow;
    Log::write(" It's " + RoomNow);
}

void MenuScript::OnPlayTap() {
    if (Room != RoomNow) {
        Engine& e = engine();  // outside a frame the load below frees this behaviour at once
        Log::write(" Loading " + Room);
        // Room is a member, so it is stored before the load that can free it.
        prefs().set(keys::kSavedLevel, Room);
        e.loadScene("Loading");
        e.time().timeScale = 1;
        return;
    }
    if (pause* p = PauseScr.get()) p->PauseOff();
    Log::write("Unpausing");
}

void SetRoom::awake() {
    SelfText = object().getInChildren<Text>(true);
    if (prefs().getInt(RoomName) == 1) {
        if (Text* t = SelfText.get()) t->color = {kOwnedRoomGrey, kOwnedRoomGrey, kOwnedRoomGrey, 1};
        Log::write(RoomName + " is setted color gray");  // the game's own log line
    }
}

void SetRoom::OnTap() {
    Store& s = prefs();
    const float units = s.get(keys::kUnitCount);
    Log::write(formatFloat(units));
    if (s.getInt(RoomName) == 1) {
        if (MenuScript* m = Menu.get()) m->Room = RoomName;
        Log::write("Setted" + RoomName);
        return;
    }
    Log::write("Unitcount: " + formatFloat(units));
    Log::write("Price: " + formatFloat(Price));
    if (units > Price) {  // strictly more: exactly the price is refused
        // With 120 units and a price of 100, 20 remain, and the room is selected as well.
        s.set(keys::kUnitCount, units - Price);
        s.setInt(RoomName, 1);
        if (MenuScript* m = Menu.get()) m->Room = RoomName;
        Log::write(" Purached!");
        return;
    }
    // Reached only when the room is neither owned nor affordable; the earlier choice stands.
    if (Animator* a = Error.get()) a->play("Toaster_fading", 0);
}

}  // namespace af
