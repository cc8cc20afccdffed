#pragma once

namespace af {

// Puts every process-wide value of the run and the loadout back to its start-of-process
// state: the spawner's flag, invulnerability, the music pitch, the advertising slots and the
// settings' shared preset and sources.
// Tests call it between cases; the game itself never does.
void resetProcessValues();

}  // namespace af
