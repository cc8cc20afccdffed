/*
 * Switches between live play and a recorded demo, with demo_ as the state: null means live. The
 * caller runs beforeFrame, then the engine's frame, then afterFrame. While live, afterFrame adds
 * up quiet time and calls start, which picks a recording and notes the scene to return to. While a
 * demo plays, beforeFrame supplies the frame time from the replayer or calls stop, which reloads
 * that scene.
 */
#include "app/attract.h"

#include "app/replays.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/folders.h"
#include "platform/render/components.h"
#include "platform/replay/recording.h"
#include "platform/replay/replayer.h"
#include "platform/replay/shelf.h"
#include "platform/runtime.h"

namespace af {

namespace {
bool idleScreen(const std::string& scene) { return scene == "Launch" || scene == "MainMenu"; }
}  // namespace

AttractMode::AttractMode(Runtime& rt, RecordingShelf* shelf) : rt_(rt), shelf_(shelf) {}

// Defined here because the header only forward-declares SandboxedReplay, and unique_ptr needs the
// full type to delete it.
AttractMode::~AttractMode() { demo_.reset(); }

float AttractMode::beforeFrame(float dt) {
    if (!demo_) return dt;
    Input& in = rt_.engine().input();
    // A copy, so the frame that ends the demo still gets the caller's own dt.
    float demoDt = dt;
    // A press on a device, or one a script queued, ends it; so does the recording's end.
    if (in.devicePresses() != presses_ || in.hasQueued() || !demo_->replayer().nextFrame(demoDt)) {
        stop();
        return dt;
    }
    return demoDt;
}

void AttractMode::afterFrame(float dt) {
    if (demo_) return;
    Engine& engine = rt_.engine();
    const Input& in = engine.input();
    const bool touched = !in.keyEvents().empty() || !in.pointerEvents().empty() || !in.text().empty();
    if (touched || !idleScreen(engine.activeScene())) {
        idle_ = 0;
        return;
    }
    idle_ += dt;
    // At 60 frames a second this takes about 1200 untouched frames in a row.
    if (idle_ >= kIdleSeconds) start();
}

namespace {
// The run the game ships with, made by its build: shown until the player has one.
std::optional<Recording> shippedDemo() {
    std::optional<Recording> out;
    const std::string path = dataFile("demo.afr");
    std::vector<std::uint8_t> bytes;
    std::string error;
    Recording r;
    if (!path.empty() && readRecordingFile(path, bytes, error) && decodeRecording(bytes, r, error) == DecodeResult::Ok)
        out = std::move(r);
    return out;
}
}  // namespace

void AttractMode::start() {
    // Cleared before the early returns below, so when no demo can be played the next attempt waits
    // the full idle time instead of coming every frame.
    idle_ = 0;
    std::optional<Recording> best;
    if (shelf_) best = shelf_->best("");
    // A best run from another game version is passed over for the shipped demo, which must pass
    // the same version check.
    const bool own = best && best->version == gameVersion();
    if (!own) best = shippedDemo();
    if (!best || best->version != gameVersion()) return;
    Engine& engine = rt_.engine();
    if (!engine.hasScene(best->scene)) return;
    home_ = engine.activeScene();
    Log::write((own ? "attract: playing the best run of " : "attract: playing the game's own demo of ") + best->scene);
    SceneObject& label = engine.create("DemoLabel");
    UiRect& rect = label.add<UiRect>();
    rect.anchorMin = rect.anchorMax = {0.5f, 1};
    rect.pivot = {0.5f, 1};
    rect.anchoredPosition = {0, -96};  // below the score and the wall
    rect.size = {360, 72};
    rect.sortingOrder = 1000;
    Text& text = label.add<Text>();
    text.text = "DEMO";
    text.fontSize = 56;
    text.color = {1, 0.85f, 0.2f, 0.9f};
    engine.keepAlive(label);
    label_ = Ref<SceneObject>(&label);
    demo_ = std::make_unique<SandboxedReplay>(engine, std::move(*best), runFlags());
    // The count at the start is the baseline: if it is 7 here, beforeFrame stops the demo once it
    // reads 8.
    presses_ = engine.input().devicePresses();
    demo_->replayer().begin();
}

void AttractMode::stop() {
    demo_.reset();
    Engine& engine = rt_.engine();
    if (SceneObject* l = label_.get()) engine.destroy(*l);
    label_ = {};
    engine.input().reset();
    Log::write("attract: back to " + home_);
    engine.loadScene(home_);
}

}  // namespace af
