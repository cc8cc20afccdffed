#pragma once

namespace af::device {

// A short buzz of the phone, or of the game controllers' rumble on the desktop.
void buzz(int milliseconds);

// Keeps the screen from dimming or locking while on (a run under way). Cheap to call each
// frame: only a change reaches the system.
void keepScreenOn(bool on);

}  // namespace af::device
