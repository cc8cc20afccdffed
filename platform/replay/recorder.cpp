#include "platform/replay/recorder.h"

#include <cassert>

#include "platform/core/current.h"
#include "platform/core/log.h"
#include "platform/replay/state_hash.h"
#include "platform/store/store.h"

namespace af {

namespace {
// Enough for a long run's inputs and hashes without growing in a frame.
constexpr std::size_t kReservedEvents = 8192;
constexpr std::size_t kReservedCheckpoints = 1024;
}  // namespace

RunRecorder* RunRecorder::current() { return Current<RunRecorder>::get(); }

RunRecorder::RunRecorder(Engine& engine, Store& store, Options options)
    : engine_(engine), store_(store), options_(std::move(options)) {
    assert(!Current<RunRecorder>::get());
    Current<RunRecorder>::install(this);
    // Before the old scene goes, so that a run left between frames ends as it stood.
    engine_.onSceneChange([this] {
        if (current() == this && active_) finish(engine_.inFrame() ? Recording::End::SceneLeft : Recording::End::Stopped);
    });
    engine_.onSceneBuild([this](const std::string& scene) {
        if (current() == this && !paused_ && options_.isRun && options_.isRun(scene)) begin(scene);
    });
    engine_.addSubsystem(this);
}

RunRecorder::~RunRecorder() {
    engine_.removeSubsystem(this);
    Current<RunRecorder>::uninstall(this);
}

void RunRecorder::begin(const std::string& scene) {
    run_ = Recording{};
    run_.version = options_.version;
    run_.scene = scene;
    // The run's own seed, drawn from the stream, so that it replays from nothing but itself;
    // 53 bits, so that it is exact in any JSON reader.
    Random& random = engine_.random();
    run_.seed = ((static_cast<std::uint64_t>(random.next()) << 32) | random.next()) & ((1ULL << 53) - 1);
    random.reseed(run_.seed);
    engine_.visualRandom().reseed(visualSeed(run_.seed));
    run_.clock = engine_.time();
    run_.heldKeys = engine_.input().heldMask();
    flags_ = options_.flags.read ? options_.flags.read() : 0;
    run_.flags = flags_;
    run_.stored.reserve(256);
    keys_ = std::make_unique<RunKeys>(engine_, store_, &run_.stored);
    run_.events.reserve(kReservedEvents);
    run_.checkpoints.reserve(kReservedCheckpoints);
    frames_ = 0;
    frameSeconds_ = 0;
    blocked_ = false;
    startTime_ = engine_.time().time;
    nextCheckpoint_ = 1;
    path_ = std::move(nextPath_);
    nextPath_.clear();
    active_ = true;
}

void RunRecorder::gatherInput(Engine& engine) {
    if (!active_) return;
    ++frames_;
    const float dt = engine.time().unscaledDeltaTime;
    if (frames_ == 1) {
        run_.frameSeconds = dt;
        frameSeconds_ = dt;
    } else if (dt != frameSeconds_) {
        Recording::Event e;
        e.frame = frames_;
        e.kind = Recording::Event::Kind::FrameTime;
        e.seconds = dt;
        run_.events.push_back(e);
        frameSeconds_ = dt;
    }
    if (options_.flags.read) {
        const std::uint32_t flags = options_.flags.read();
        if (flags != flags_) {
            Recording::Event e;
            e.frame = frames_;
            e.kind = Recording::Event::Kind::Flags;
            e.flags = flags;
            run_.events.push_back(e);
            flags_ = flags;
        }
    }
    const Input& in = engine.input();
    if (in.blocked() != blocked_) {
        blocked_ = in.blocked();
        Recording::Event e;
        e.frame = frames_;
        e.kind = Recording::Event::Kind::Blocked;
        e.flags = blocked_ ? 1 : 0;
        run_.events.push_back(e);
    }
    for (const auto& k : in.keyEvents()) {
        Recording::Event e;
        e.frame = frames_;
        e.kind = Recording::Event::Kind::Key;
        e.key = static_cast<unsigned char>(k.key);
        e.down = k.pressed;
        run_.events.push_back(e);
    }
    // While a modal screen is up the pointer goes to it alone, not to the game.
    for (const auto& p : in.pointerEvents()) {
        if (blocked_) break;
        Recording::Event e;
        e.frame = frames_;
        e.kind = Recording::Event::Kind::Pointer;
        e.down = p.down;
        e.position = p.position;
        if (const SceneObject* t = p.target.get()) e.target = t->name();
        run_.events.push_back(std::move(e));
    }
}

void RunRecorder::frameEnded(Engine& engine) {
    if (!active_ || frames_ == 0) return;
    if (engine.time().time - startTime_ >= nextCheckpoint_) {
        checkpoint();
        nextCheckpoint_ += 1;
    }
}

void RunRecorder::checkpoint() { run_.checkpoints.push_back({frames_, hashState(engine_, store_, *keys_)}); }

void RunRecorder::noteScore(std::int64_t score, const std::string& board) {
    if (!active_) return;
    run_.score = score;
    run_.board = board;
    finish(Recording::End::Score);
}

void RunRecorder::stop() {
    if (active_) finish(Recording::End::Stopped);
}

void RunRecorder::finish(Recording::End end) {
    active_ = false;
    if (frames_ == 0) {
        // Built and left before a frame ran: nothing was played; the file waits for the next.
        if (!path_.empty()) nextPath_ = std::move(path_);
        return;
    }  // built and left before a frame ran: nothing was played
    run_.end = end;
    run_.frames = frames_;
    if (!run_.checkpoints.empty() && run_.checkpoints.back().frame == frames_) run_.checkpoints.pop_back();
    checkpoint();
    finished_.recording = std::move(run_);
    finished_.bytes = encodeRecording(finished_.recording);
    hasFinished_ = true;
    if (!path_.empty()) {
        std::string error;
        if (!writeRecordingFile(path_, finished_.bytes, error)) Log::write("record: " + error);
        path_.clear();
    }
    for (auto& fn : listeners_) fn(finished_);
}

}  // namespace af
