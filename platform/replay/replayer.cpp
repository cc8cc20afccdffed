/*
 * Drives an engine through a recorded run and checks that it behaves as recorded. begin() restores
 * the starting state; then each nextFrame() queues one frame's events, the caller runs that frame,
 * and frameEnded() compares the checkpoint due on it. The run's end comes from a score, a scene
 * change or the last frame, and end() compares it with the recorded one. badFrame_ and what_ hold
 * the first failure, after which no more frames are handed out. SandboxedReplay lends a running
 * game's engine to a replay and puts the game's store, flags and clocks back when destroyed.
 */
#include "platform/replay/replayer.h"

#include <cassert>

#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/replay/state_hash.h"
#include "platform/store/store.h"

namespace af {

namespace {

const char* endName(Recording::End e) {
    switch (e) {
        case Recording::End::Score: return "reported its score";
        case Recording::End::SceneLeft: return "left its scene";
        case Recording::End::Stopped: return "was stopped";
    }
    return "?";
}

}  // namespace

// The search cannot stop at a plain match, because a button of the same name may come later in the
// list; null means no active match.
SceneObject* findNamedUiObject(Engine& engine, const std::string& name) {
    SceneObject* plain = nullptr;
    for (const auto& owned : engine.objects()) {
        SceneObject& o = *owned;
        if (o.destroyed() || !o.activeInHierarchy() || o.name() != name) continue;
        if (o.get<Button>() || o.get<InputField>()) return &o;
        if (!plain && o.get<UiRect>()) plain = &o;
    }
    return plain;
}

namespace {
Replayer* g_replay = nullptr;
}  // namespace

Replayer* Replayer::current() { return g_replay; }

Replayer::Replayer(Engine& engine, Store& store, const Recording& recording, GameFlags flags)
    : engine_(engine), store_(store), rec_(recording), flags_(std::move(flags)) {
    previous_ = g_replay;
    g_replay = this;
    // The engine keeps its listeners; this one goes quiet when the replay is gone.
    std::weak_ptr<Replayer*> alive = self_;
    // frame_ > 0 keeps scene changes before the first nextFrame(), such as the load in begin(),
    // from counting as the run's end, and inFrame() leaves out those made between frames.
    engine_.onSceneChange([alive] {
        const auto self = alive.lock();
        Replayer* r = self ? *self : nullptr;
        if (r && !r->ended_ && r->frame_ > 0 && r->engine_.inFrame()) r->end(Recording::End::SceneLeft);
    });
    engine_.addSubsystem(this);
}

Replayer::~Replayer() {
    keys_.reset();
    if (g_replay == this) g_replay = previous_;
    engine_.input().setReplayDriven(false);
    engine_.input().forceBlocked(-1);
    engine_.removeSubsystem(this);
}

void Replayer::begin() {
    // The values go in before keys_ starts watching; otherwise these writes would count as the
    // run's own and the hashes would cover keys the run had not yet used.
    for (const auto& s : rec_.stored) {
        switch (s.value.type) {
            case Store::Type::Int: store_.setInt(s.key, s.value.intValue); break;
            case Store::Type::Float: store_.setFloat(s.key, s.value.floatValue); break;
            case Store::Type::String: store_.setString(s.key, s.value.stringValue); break;
        }
    }
    // The run's own reads and writes make the set of keys hashed, as they did when it was played.
    keys_ = std::make_unique<RunKeys>(engine_, store_, nullptr);
    Time& t = engine_.time();
    t = rec_.clock;
    t.inFixedStep = false;
    engine_.input().reset();
    engine_.input().setHeldMask(rec_.heldKeys);
    engine_.input().setReplayDriven(true);
    engine_.input().forceBlocked(0);
    if (flags_.write) flags_.write(rec_.flags);
    // The scene loads last, so that its start-up code finds the recorded values, clocks and flags
    // and draws from freshly seeded streams. Only the gameplay stream is hashed.
    engine_.random().reseed(rec_.seed);
    engine_.visualRandom().reseed(visualSeed(rec_.seed));
    dt_ = rec_.frameSeconds;
    engine_.loadScene(rec_.scene);
}

bool Replayer::nextFrame(float& dt) {
    if (done() || frame_ >= rec_.frames) return false;
    ++frame_;
    Input& in = engine_.input();
    // Relies on events being sorted by frame, counted from 1: the loop stops at the first event of
    // another frame. Events on frames 1, 1 and 3 give two to frame 1, none to frame 2 and one to
    // frame 3.
    for (; nextEvent_ < rec_.events.size() && rec_.events[nextEvent_].frame == frame_; ++nextEvent_) {
        const Recording::Event& e = rec_.events[nextEvent_];
        switch (e.kind) {
            case Recording::Event::Kind::Key:
                if (e.down)
                    in.queuePress(static_cast<Key>(e.key));
                else
                    in.queueRelease(static_cast<Key>(e.key));
                break;
            case Recording::Event::Kind::Pointer: {
                Ref<SceneObject> target;
                if (!e.target.empty()) {
                    // A target that is not there took nothing when the run was played either.
                    SceneObject* o = findNamedUiObject(engine_, e.target);
                    if (!o) {
                        // This is found before the frame runs, so badFrame_ names a frame that was
                        // never played, and dt keeps the caller's value.
                        badFrame_ = frame_;
                        what_ = "frame " + std::to_string(frame_) + ": no active UI object named '" + e.target +
                                "' to take the recorded pointer event";
                        return false;
                    }
                    target = Ref<SceneObject>(o);
                }
                in.setPointerPosition(e.position);
                in.queuePointer({e.down, e.position, target});
                break;
            }
            // The new time holds until the next such event. With frameSeconds 0.02 and an event of
            // 0.04 on frame 5, frames 1 to 4 get 0.02 and frame 5 already gets 0.04.
            case Recording::Event::Kind::FrameTime: dt_ = e.seconds; break;
            case Recording::Event::Kind::Flags:
                if (flags_.write) flags_.write(e.flags);
                break;
            case Recording::Event::Kind::Blocked: in.forceBlocked(e.flags ? 1 : 0); break;
        }
    }
    dt = dt_;
    return true;
}

// With checkpoints after frames 60, 120 and 150 and the first two matched, the index is 2 and the
// result is 120. Callers read it before moving the index on, or a mismatch would name its own
// frame as good.
std::uint32_t Replayer::lastGoodFrame() const {
    return nextCheckpoint_ == 0 ? 0 : rec_.checkpoints[nextCheckpoint_ - 1].frame;
}

void Replayer::check(const StateHash& expected, std::uint32_t lastGood) {
    const StateHash actual = hashState(engine_, store_, *keys_);
    if (actual == expected) return;
    badFrame_ = frame_;
    what_ = describeDifference(expected, actual) + " differ after frame " + std::to_string(frame_) +
            " (the state last matched after frame " + std::to_string(lastGood) + ")";
}

void Replayer::frameEnded(Engine&) {
    if (done() || frame_ == 0) return;
    // The last checkpoint is the end's; it is taken where the run ended.
    if (nextCheckpoint_ + 1 < rec_.checkpoints.size() && rec_.checkpoints[nextCheckpoint_].frame == frame_) {
        check(rec_.checkpoints[nextCheckpoint_].hash, lastGoodFrame());
        ++nextCheckpoint_;
    }
    // A stop has no event of its own to call end(), unlike a score or a scene change, so
    // completing the last recorded frame counts as one.
    if (!mismatched() && frame_ == rec_.frames && rec_.end == Recording::End::Stopped) end(Recording::End::Stopped);
}

void Replayer::noteScore(std::int64_t score, const std::string& board) {
    if (ended_ || frame_ == 0) return;
    score_ = score;
    board_ = board;
    end(Recording::End::Score);
}

void Replayer::end(Recording::End how) {
    if (mismatched()) return;
    ended_ = true;
    endSeen_ = how;
    // The ending must match in kind and in frame: a score at frame 870 fails when the recording
    // has it at frame 900.
    if (how != rec_.end || frame_ != rec_.frames) {
        badFrame_ = frame_;
        what_ = "the run " + std::string(endName(how)) + " at frame " + std::to_string(frame_) + "; the recording " +
                endName(rec_.end) + " at frame " + std::to_string(rec_.frames);
        return;
    }
    if (!rec_.checkpoints.empty()) check(rec_.checkpoints.back().hash, lastGoodFrame());
    // The score is compared only if the state matched, so a hash difference keeps its own message
    // in what_.
    if (!mismatched() && how == Recording::End::Score && (score_ != rec_.score || board_ != rec_.board)) {
        badFrame_ = frame_;
        what_ = "the run reported " + std::to_string(score_) + " to '" + board_ + "'; the recording says " +
                std::to_string(rec_.score) + " to '" + rec_.board + "'";
    }
}

void Replayer::finish() {
    if (endChecked_) return;
    endChecked_ = true;
    if (mismatched() || endSeen_) return;
    // frameEnded() returns early at frame 0, so a stopped recording of no frames gets its end
    // check here.
    if (frame_ == rec_.frames && rec_.end == Recording::End::Stopped) {
        end(Recording::End::Stopped);
        return;
    }
    badFrame_ = frame_;
    what_ = "the run had not " + std::string(endName(rec_.end)) + " by frame " + std::to_string(frame_) +
            ", where the recording ends";
}

}  // namespace af

namespace af {

SandboxedReplay::SandboxedReplay(Engine& engine, Recording recording, GameFlags flags)
    : engine_(engine), recording_(std::move(recording)), gameFlags_(std::move(flags)) {
    std::string error;
    store_ = Store::open(":memory:", error);
    assert(store_);
    saved_ = &Store::current();
    Store::setCurrent(store_.get());
    if (RunRecorder* r = RunRecorder::current()) {
        recorderWasPaused_ = r->paused();
        r->stop();
        r->setPaused(true);
    }
    // Flags and clocks are saved now because begin(), which the caller runs later, overwrites
    // both.
    if (gameFlags_.read) flags_ = gameFlags_.read();
    clock_ = engine_.time();
    replayer_ = std::make_unique<Replayer>(engine_, *store_, recording_, gameFlags_);
}

SandboxedReplay::~SandboxedReplay() {
    // The replayer goes first, so that it is no longer current and has stopped watching the
    // in-memory store when the save comes back.
    replayer_.reset();
    // The replay set the clocks to the run's; they go on from where the game's were, by as
    // much as the replay took, so that nothing waiting on them sees time run backwards.
    Time& t = engine_.time();
    const Time& r = recording_.clock;
    // A game at 100 s that replays a run from clock 5 to clock 35 resumes at 100 + (35 - 5) = 130.
    t.time = clock_.time + (t.time - r.time);
    t.fixedTime = clock_.fixedTime + (t.fixedTime - r.fixedTime);
    t.unscaledTime = clock_.unscaledTime + (t.unscaledTime - r.unscaledTime);
    t.frameCount = clock_.frameCount + (t.frameCount - r.frameCount);
    t.targetFrameRate = clock_.targetFrameRate;
    t.vsync = clock_.vsync;
    Store::setCurrent(saved_);
    if (gameFlags_.write) gameFlags_.write(flags_);
    if (RunRecorder* r = RunRecorder::current()) r->setPaused(recorderWasPaused_);
}

}  // namespace af
