#pragma once
#include <functional>

namespace af {

// One turn of the window's loop: whether to go on, and the frame rate to hold (0: as the
// display paces it).
struct LoopTurn {
    bool goOn = true;
    double capHz = 0;
};

// Runs turn() once a frame until it says to stop, then finished(). On the desktop this
// returns after finished(). In the browser the page's animation frames drive the loop, so
// it returns at once and finished() runs whenever the game ends (the page may simply go
// away first: the store's own flushes are what keep the save).
void runMainLoop(std::function<LoopTurn()> turn, std::function<void()> finished);

// Whether runMainLoop returns only once the loop is over.
bool mainLoopBlocks();

// The clock that frame times are measured on: real seconds, less the time the loop was
// paused (a hidden page), so that a resumed game goes on from where it stopped.
double loopSeconds();

}  // namespace af
