/*
 * Records the avatar's path during a run and flies the best run's path with a faint copy. The
 * recorder's frame counter drives it: frameEnded notices a new run, has runStarted reset the state
 * and load the stored trail, then adds one point and moves the ghost to its next one. When a run
 * finishes, the recorder's callback has keepTrail write the points to disk.
 */
#include "app/ghost.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/replay/recorder.h"
#include "platform/replay/replayer.h"
#include "platform/replay/shelf.h"
#include "state/keys.h"
#include "platform/store/store.h"
#include "state/tags.h"

namespace af {

namespace {

constexpr float kGhostAlpha = 0.3f;
// 18000 points, five minutes at 60 frames a second.
constexpr std::size_t kReserved = 60 * 60 * 5;

// Swaps the last four characters for .trail, so what bestPath returns has to end in a
// four-character extension.
std::string trailPath(const RecordingShelf& shelf, const std::string& scene) {
    std::string p = shelf.bestPath(scene);
    return p.substr(0, p.size() - 4) + ".trail";
}

// The file is bare pairs of floats, as keepTrail writes them from Vec2, with no header. A missing
// file gives an empty trail, and an incomplete pair at the end is dropped.
std::vector<Vec2> readTrail(const std::string& path) {
    std::vector<Vec2> out;
    std::ifstream in(path, std::ios::binary);
    float xy[2];
    while (in.read(reinterpret_cast<char*>(xy), sizeof xy)) out.push_back({xy[0], xy[1]});
    return out;
}

// A faint copy of the avatar's shapes, none of its behaviours, body or collider.
SceneObject& copyLook(Engine& engine, const SceneObject& avatar) {
    SceneObject& root = engine.create("Ghost");
    for (SceneObject* child : avatar.children()) {
        const Shape* shape = child->get<Shape>();
        if (!shape) continue;
        SceneObject& part = engine.create("Ghost" + child->name(), &root);
        part.setLocalPosition(child->localPosition());
        part.setLocalRotation(child->localRotation());
        part.setLocalScale(child->localScale());
        Shape& copy = part.add<Shape>();
        copy.kind = shape->kind;
        copy.size = shape->size;
        copy.radius = shape->radius;
        copy.points = shape->pointList();
        copy.thickness = shape->thickness;
        copy.outline = shape->outline;
        copy.sortingOrder = shape->sortingOrder - 10;
        copy.color = shape->color;
        copy.color.a *= kGhostAlpha;
    }
    return root;
}

}  // namespace

Ghost::Ghost(Engine& engine, RunRecorder& recorder, RecordingShelf& shelf)
    : engine_(engine), recorder_(recorder), shelf_(shelf) {
    // clear() keeps the capacity, so this one allocation serves each run and is also the limit at
    // which frameEnded stops adding points.
    trail_.reserve(kReserved);
    engine_.addSubsystem(this);
    recorder_.onFinished([this](const FinishedRun& run) {
        if (run.recording.scene == scene_) keepTrail(scene_);
    });
}

Ghost::~Ghost() { engine_.removeSubsystem(this); }

void Ghost::runStarted(Engine& engine, const std::string& scene) {
    scene_ = scene;
    trail_.clear();
    best_.clear();
    ghost_ = {};
    SceneObject* avatar = engine.findWithTag(tags::kPlayer);
    avatar_ = Ref<SceneObject>(avatar);
    // With the ghost switched off the trail is still recorded, since avatar_ is already set.
    if (!avatar || Store::current().get(keys::kGhostOff) == 1) return;
    best_ = readTrail(trailPath(shelf_, scene));
    if (best_.empty()) return;
    SceneObject& ghost = copyLook(engine, *avatar);
    ghost.setPosition({best_[0].x, best_[0].y, 0});
    ghost_ = Ref<SceneObject>(&ghost);
}

void Ghost::frameEnded(Engine& engine) {
    // A demo's run is not the player's, and has no ghost of its own.
    if (Replayer::current() || !recorder_.recording()) return;
    const std::uint32_t frame = recorder_.frame();
    if (frame == 0) return;  // the run's scene was built in this frame; it starts with the next
    // A counter lower than last time also means a new run: after frame 500, a frame 2 starts over
    // even if frame 1 was not seen.
    if (frame == 1 || frame < lastFrame_) runStarted(engine, engine.activeScene());
    lastFrame_ = frame;
    if (SceneObject* a = avatar_.get(); a && !a->destroyed()) {
        const Vec3 p = a->position();
        if (trail_.size() < trail_.capacity()) trail_.push_back({p.x, p.y});
    }
    SceneObject* g = ghost_.get();
    if (!g) return;
    // With 300 points, frame 300 flies best_[299] and frame 301 removes the ghost.
    if (frame > best_.size()) {
        engine.destroy(*g);  // the best run ended here
        ghost_ = {};
        return;
    }
    const Vec2 at = best_[frame - 1];
    g->setPosition({at.x, at.y, 0});
}

void Ghost::keepTrail(const std::string& scene) {
    // The shelf has just kept the run; it is the best when the best file is this run's.
    const FinishedRun* run = recorder_.lastFinished();
    std::optional<Recording> best = shelf_.best(scene);
    // The seed tells whether the best recording is this run; if it is not, the older trail stays.
    if (!run || !best || best->seed != run->recording.seed || trail_.empty()) return;
    const std::string path = trailPath(shelf_, scene);
    // Written beside the target and then renamed, so a failed write leaves the previous trail
    // whole.
    std::ofstream out(path + ".part", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(trail_.data()), static_cast<std::streamsize>(trail_.size() * sizeof(Vec2)));
    out.close();
    std::error_code ec;
    // close() flushes, and a failure there shows in the stream state, so the stream is tested only
    // now.
    if (out) std::filesystem::rename(path + ".part", path, ec);
    if (!out || ec) Log::write("ghost: cannot write " + path);
}

}  // namespace af
