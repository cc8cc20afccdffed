#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/handle.h"

namespace af {

class Runtime;
class RecordingShelf;
class SandboxedReplay;
class SceneObject;

// The attract mode: the launch screen or the map left alone for 20 s plays the best
// recorded run under a "DEMO" label, on a store of its own; any press returns at once to
// the screen it came from, and so does the demo's end.
class AttractMode {
public:
    static constexpr float kIdleSeconds = 20;
    AttractMode(Runtime& rt, RecordingShelf* shelf);
    ~AttractMode();
    AttractMode(const AttractMode&) = delete;
    AttractMode& operator=(const AttractMode&) = delete;

    // Before each frame: the frame's time, the demo's own while one plays.
    float beforeFrame(float dt);
    // After each frame: whether anyone touched anything.
    void afterFrame(float dt);
    bool playing() const { return demo_ != nullptr; }

private:
    void start();
    void stop();

    Runtime& rt_;
    RecordingShelf* shelf_;
    std::unique_ptr<SandboxedReplay> demo_;
    Ref<SceneObject> label_;
    std::string home_;
    float idle_ = 0;
    std::uint64_t presses_ = 0;
};

}  // namespace af
