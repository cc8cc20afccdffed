#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/handle.h"

namespace af {

class Engine;
class SceneObject;

// The leaderboard screen both clients show: ranked rows, the player's own marked, a line
// under the title (the player's rank), and WATCH on the records whose recording is kept.
// Main thread only.
class LeaderboardView {
public:
    struct Row {
        long long rank = 0;
        std::string name;
        std::int64_t score = 0;
        bool own = false;
        bool watch = false;
        std::string player;
    };
    static constexpr const char* kViewName = "LeaderboardView";
    static constexpr const char* kCloseName = "LeaderboardClose";

    LeaderboardView(Engine& engine, std::function<bool()> english);
    void show(const std::vector<Row>& rows, const std::string& caption, std::function<void(const Row&)> watch);
    bool shown() const { return view_.get() != nullptr; }
    void close();
    const char* say(const char* english, const char* russian) const;

private:
    Engine& engine_;
    std::function<bool()> english_;
    Ref<SceneObject> view_;
};

}  // namespace af
