#include "platform/core/device.h"

#include <SDL.h>

namespace af::device {
namespace {
bool screenOn = false;
}  // namespace

void buzz(int milliseconds) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (pad) SDL_GameControllerRumble(pad, 0xC000, 0xC000, static_cast<Uint32>(milliseconds));
    }
}

// SDL holds the screen saver off from the window's opening; between runs it may come.
void keepScreenOn(bool on) {
    if (on == screenOn || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    screenOn = on;
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace af::device
