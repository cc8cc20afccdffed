#include "app/watch_replay.h"

namespace af {

// The page holds one game; a second for the replay has nowhere to run.
std::function<void(const std::string& path)> replayWatcher(const AppOptions&) { return {}; }

}  // namespace af
