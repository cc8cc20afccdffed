#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/replay/recording.h"
#include "platform/replay/run_keys.h"

namespace af {

class Store;

// Process-wide values of the game that steer a run but live outside the engine (the
// avatar's invulnerability, the spawner's switch): read at each frame's start by a
// recorder, put back before each frame by a replay.
struct GameFlags {
    std::function<std::uint32_t()> read;
    std::function<void(std::uint32_t)> write;
};

// A run as it finished: the recording and its file form.
struct FinishedRun {
    Recording recording;
    std::vector<std::uint8_t> bytes;
};

// Records every run: from the moment a run's scene is built to the frame the run reports
// its score, leaves its scene, or the game ends. Add it after the input layers, so that it
// sees each frame's input as the game did.
class RunRecorder final : public Subsystem {
public:
    struct Options {
        std::string version;
        std::function<bool(const std::string& scene)> isRun;  // which scenes are runs
        GameFlags flags;
    };
    RunRecorder(Engine& engine, Store& store, Options options);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // The one the game's services and shelf talk to; null when none records.
    static RunRecorder* current();

    void gatherInput(Engine& engine) override;
    void frameEnded(Engine& engine) override;

    // The run reported its score: its recording ends with this moment.
    void noteScore(std::int64_t score, const std::string& board);
    // The game is ending: a run under way is kept as it stands.
    void stop();
    // While paused nothing new is recorded (a demo playing in the game's own engine).
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    // The next run to start is also written to this file when it ends (play scripts'
    // `record FILE`); a failure is logged.
    void writeNextTo(std::string path) { nextPath_ = std::move(path); }

    bool recording() const { return active_; }
    // Frames of the run under way so far (1 in its first frame).
    std::uint32_t frame() const { return frames_; }
    // The last run that finished, or null before the first; its bytes are what an online
    // client attaches to the score the run reported.
    const FinishedRun* lastFinished() const { return hasFinished_ ? &finished_ : nullptr; }
    // Called at once when a run finishes (inside the frame that ended it).
    void onFinished(std::function<void(const FinishedRun&)> fn) { listeners_.push_back(std::move(fn)); }

private:
    void begin(const std::string& scene);
    void finish(Recording::End end);
    void checkpoint();

    Engine& engine_;
    Store& store_;
    Options options_;
    std::unique_ptr<RunKeys> keys_;
    Recording run_;
    FinishedRun finished_;
    bool hasFinished_ = false;
    bool active_ = false;
    bool paused_ = false;
    bool blocked_ = false;
    std::uint32_t frames_ = 0;
    float frameSeconds_ = 0;
    std::uint32_t flags_ = 0;
    double startTime_ = 0;
    double nextCheckpoint_ = 1;
    std::vector<std::function<void(const FinishedRun&)>> listeners_;
    std::string nextPath_, path_;
};

}  // namespace af
