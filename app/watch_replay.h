#pragma once
#include <functional>
#include <string>

namespace af {

struct AppOptions;

// How the game plays a record it was sent: the game's own --replay in a process of its own,
// so that the game the player is in goes on untouched. None where that cannot be (the
// browser): the leaderboard then offers no WATCH.
std::function<void(const std::string& path)> replayWatcher(const AppOptions& options);

}  // namespace af
