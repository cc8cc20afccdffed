#pragma once

namespace af {

// Puts every process-wide value of the run and the loadout back to its start-of-process
// state: the spawner's flag, invulnerability, the music, the advertising manager's guard,
// what other threads handed to the main thread, and the settings' shared preset and sources.
// Tests call it between cases; the game itself never does.
void resetProcessValues();

}  // namespace af
