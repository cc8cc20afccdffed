#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/replay/recorder.h"
#include "platform/replay/recording.h"
#include "platform/replay/run_keys.h"

namespace af {

class Store;
class SceneObject;

// The active UI object of that name; one that takes the pointer (a button, an input
// field) wins over a plain one. Play scripts and replays aim pointer events this way.
SceneObject* findNamedUiObject(Engine& engine, const std::string& name);

// Plays a recording in an engine: puts the engine, the store and the game's flags where
// the run began, loads its scene, then hands each frame its recorded input and frame time
// and compares the state with every recorded hash. The caller runs the frames:
//   replayer.begin(); float dt; while (replayer.nextFrame(dt)) runtime.frame(dt);
class Replayer final : public Subsystem {
public:
    Replayer(Engine& engine, Store& store, const Recording& recording, GameFlags flags);
    ~Replayer() override;

    // The replay in progress, or null: the game's services hand it the run's scores.
    static Replayer* current();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    // Writes the recorded store values into `store` (meant to be an empty one) and loads
    // the run's scene.
    void begin();
    // Queues the next frame's input; false once every frame has run or a hash differed
    // (the state after that is no longer the run's).
    bool nextFrame(float& dt);

    // The run reported its score (called by the services the replay runs with).
    void noteScore(std::int64_t score, const std::string& board);

    void frameEnded(Engine& engine) override;

    std::uint32_t frame() const { return frame_; }
    bool mismatched() const { return badFrame_.has_value(); }
    bool done() const { return ended_ || mismatched(); }
    std::optional<std::uint32_t> firstBadFrame() const { return badFrame_; }
    // What differed, or why the run did not end as recorded.
    const std::string& what() const { return what_; }
    std::int64_t score() const { return score_; }
    const std::string& board() const { return board_; }
    // Checks what only the end can tell: every frame ran and the run ended as recorded.
    void finish();
    // Stops being asked for frames: the remaining ones are skipped (a demo cut short).
    void abandon() { ended_ = true; }

private:
    void end(Recording::End how);
    void check(const StateHash& expected, std::uint32_t lastGood);
    std::uint32_t lastGoodFrame() const;

    Engine& engine_;
    Store& store_;
    const Recording& rec_;
    std::unique_ptr<RunKeys> keys_;
    GameFlags flags_;
    std::size_t nextEvent_ = 0;
    std::size_t nextCheckpoint_ = 0;
    std::uint32_t frame_ = 0;
    float dt_ = 0;
    bool ended_ = false;
    bool endChecked_ = false;
    std::optional<Recording::End> endSeen_;
    std::optional<std::uint32_t> badFrame_;
    std::string what_;
    std::int64_t score_ = 0;
    std::string board_;
    Replayer* previous_ = nullptr;
    std::shared_ptr<Replayer*> self_ = std::make_shared<Replayer*>(this);
};

// A replay inside a running game: the recording plays on an in-memory store of its own,
// made the current one, so that the save is never touched; the recorder pauses. At the
// end the save is current again. The caller loads whatever scene comes next.
class SandboxedReplay {
public:
    SandboxedReplay(Engine& engine, Recording recording, GameFlags flags);
    ~SandboxedReplay();
    SandboxedReplay(const SandboxedReplay&) = delete;
    SandboxedReplay& operator=(const SandboxedReplay&) = delete;

    Replayer& replayer() { return *replayer_; }
    Store& store() { return *store_; }
    const Recording& recording() const { return recording_; }

private:
    Engine& engine_;
    Recording recording_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Replayer> replayer_;
    Store* saved_ = nullptr;
    bool recorderWasPaused_ = false;
    std::uint32_t flags_ = 0;
    GameFlags gameFlags_;
    Time clock_;
};

}  // namespace af
