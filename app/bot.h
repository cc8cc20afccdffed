#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/random.h"

namespace af {

class Engine;
class Main;
class SceneObject;
class Store;

// Who plays: nobody, random taps, or a player who sees the corridor and presses after a
// reaction time.
struct BotKind {
    enum class Mode { None, Random, Reactive };
    Mode mode = Mode::None;
    float reaction = 0;  // seconds from seeing to the press landing (reactive)
};

// "random" or "reactive:SECONDS" (0 to 2 s); false with a reason otherwise.
bool parseBotKind(std::string_view text, BotKind& out, std::string& error);

// What the bot sees of one hostile thing: its box around its middle and how it moves.
struct Sighting {
    float x = 0, y = 0;
    float halfW = 0, halfH = 0;
    float vx = 0, vy = 0;
};

// The reactive player's choice: whether a press that lands `reaction` seconds from now
// keeps the avatar clear longer than letting the presses already on their way be all.
// `pending` holds when those presses land, from now, in order. The avatar moves at
// `speed` in `direction` (+1 up) and wraps through the walls.
struct DodgePlan {
    float avatarY = 0;
    int direction = 1;
    float speed = 0;
    float reaction = 0.25f;
    std::vector<float> pending;
};
bool shouldPress(const DodgePlan& plan, const std::vector<Sighting>& hostiles);

// Seconds until the avatar, following `plan` with presses at `presses` (from now), first
// touches a hostile; `horizon` when it stays clear that long.
float clearSeconds(const DodgePlan& plan, const std::vector<float>& presses, const std::vector<Sighting>& hostiles,
                   float horizon);

// Plays the run scenes: before each frame it looks at what is on screen and presses the
// one button through the input queue, as a key press would. It starts each run, and with
// `restart` it restarts lost runs from the end panel (closing an advertisement first).
// Every run that ends is written to `out` as one line:
//   bot: run=N arc=ID seconds=S score=P end=lost|won|left|limit heavy=KILLED/SEEN
class Bot {
public:
    struct Result {
        std::string arc;
        float seconds = 0;
        float score = 0;
        std::string end;  // lost, won (the boss arc's closing scene), left (another scene), limit
        int heavySeen = 0;    // heavy enemies that came on screen while the spawner ran
        int heavyKilled = 0;  // of them, gone before they passed the avatar
    };

    Bot(BotKind kind, std::uint64_t seed, std::ostream& out);

    // `runs`: after so many finished runs done() turns true; 0 never.
    void setRuns(int runs) { runs_ = runs; }
    // A run that lasts this long (seconds of play) is written as "limit" and counted done.
    void setLimit(float seconds) { limit_ = seconds; }
    void setRestart(bool restart) { restart_ = restart; }

    void beforeFrame(Engine& engine, Store& store, float dt);
    bool done() const { return runs_ > 0 && static_cast<int>(results_.size()) >= runs_; }
    const std::vector<Result>& results() const { return results_; }

private:
    void finish(Store& store, const char* end);
    void look(Engine& engine, float dt);
    void tap(Engine& engine);
    bool clickNamed(Engine& engine, std::string_view name);

    BotKind kind_;
    std::ostream& out_;
    Random random_;
    int runs_ = 0;
    float limit_ = 0;
    bool restart_ = false;

    Ref<Main> run_;
    std::string arc_;
    bool counted_ = false;     // the current run's result is written
    float seen_ = 0;           // seconds since this run's scene appeared
    float played_ = 0;         // seconds since the run's first press
    float nextRandom_ = 0;     // the random player's next press, in played_ time
    float sinceMenu_ = 0;      // seconds the end panel has been up
    bool releaseNext_ = false;
    std::vector<float> pending_;  // presses on their way, in seconds from now
    float sinceLast_ = 1;      // seconds since the last press landed

    struct Seen {
        Ref<SceneObject> object;
        float x, y;   // where it was first seen
        float age;    // seconds since
        bool fresh;   // seen this frame
        bool heavy;
        float lastX;
    };
    std::vector<Seen> tracked_;
    std::vector<Sighting> sightings_;
    std::vector<SceneObject*> found_;
    std::vector<Result> results_;
    int heavySeen_ = 0, heavyKilled_ = 0;
};

}  // namespace af
