/*
 * Drives the turns in a plain loop that holds the caller until one says stop.
 */
#include "platform/main_loop.h"

#include "platform/runtime.h"

namespace af {

void runMainLoop(std::function<LoopTurn()> turn, std::function<void()> finished) {
    for (;;) {
        const double start = Runtime::realSeconds();
        const LoopTurn t = turn();
        if (!t.goOn) break;
        // Counted from the turn's start: at 50 Hz, 5 ms of work leaves 15.
        if (t.capHz > 0) Runtime::sleepUntil(start + 1.0 / t.capHz);
    }
    finished();
}

bool mainLoopBlocks() { return true; }

double loopSeconds() { return Runtime::realSeconds(); }

}  // namespace af
