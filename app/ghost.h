#pragma once
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace af {

class RecordingShelf;
class RunRecorder;
class SceneObject;

// The ghost of the best run: while a run is recorded, the avatar's place after each frame
// is kept; when the run becomes its arc's best, that trail is kept beside the best
// recording (best/SCENE.trail). In a later run of the arc a faint copy of the avatar flies
// the trail, frame by frame. The stored int "GhostOff" = 1 (the settings) hides it. The
// ghost has no body and reads nothing of the store inside a frame: the run is the same
// with it or without.
class Ghost final : public Subsystem {
public:
    Ghost(Engine& engine, RunRecorder& recorder, RecordingShelf& shelf);
    ~Ghost() override;
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;

    void frameEnded(Engine& engine) override;

private:
    void runStarted(Engine& engine, const std::string& scene);
    void keepTrail(const std::string& scene);

    Engine& engine_;
    RunRecorder& recorder_;
    RecordingShelf& shelf_;
    std::string scene_;
    std::vector<Vec2> trail_;   // this run's
    std::vector<Vec2> best_;    // the best run's, flown by the ghost
    Ref<SceneObject> avatar_;
    Ref<SceneObject> ghost_;
    std::uint32_t lastFrame_ = 0;
};

}  // namespace af
