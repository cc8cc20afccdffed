/*
 * Plays recordings back against the game and prints a one-line JSON verdict, and sets up the
 * recorder for live play. Verifying and replaying share one path: load reads, decodes and checks
 * the version, startSession builds a runtime on an in-memory store, the loop takes each frame's
 * length from the replayer, and the verdict is printed before endSession takes the session down.
 * They differ in pacing: verification runs headless and flat out, while a windowed replay keeps to
 * real time. RunRecords belongs to the live game instead and passes finished runs to a shelf
 * beside the save.
 */
#include "app/replays.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>

#include "app/attract.h"
#include "app/ghost.h"
#include "app/options.h"
#include "app/providers.h"
#include "platform/core/log.h"
#include "platform/replay/replayer.h"
#include "platform/replay/shelf.h"
#include "platform/runtime.h"
#include "platform/store/store.h"
#include "run/spawner.h"
#include "run/avatar.h"
#include "scenes/scenes.h"

#ifndef ARCFLIP_VERSION
#define ARCFLIP_VERSION "0"
#endif

namespace af {

namespace {

using json = nlohmann::ordered_json;

// Null pointers fall back to empty or zero fields, so a file that could not be read still yields a
// line with the same keys.
json verdict(bool verified, const Recording* r, const Replayer* p, const std::string& what) {
    json j;
    j["verified"] = verified;
    j["version"] = r ? r->version : std::string();
    j["scene"] = r ? r->scene : std::string();
    j["seed"] = r ? r->seed : 0;
    j["frames"] = p ? p->frame() : 0;
    j["seconds"] = r ? r->seconds() : 0.0;
    j["score"] = p ? p->score() : 0;
    if (p && p->firstBadFrame())
        j["firstBadFrame"] = *p->firstBadFrame();
    else
        j["firstBadFrame"] = nullptr;
    if (what.empty())
        j["what"] = nullptr;
    else
        j["what"] = what;
    return j;
}

void print(std::ostream& out, const json& j) {
    // The -1 keeps the JSON on one line, and the replace handler swaps invalid UTF-8 from a path
    // or recording for a substitute character where the default would throw.
    out << j.dump(-1, ' ', false, json::error_handler_t::replace) << "\n" << std::flush;
}

// Reads and checks the file; on failure prints the verdict and returns its status.
bool load(const AppOptions& options, const std::string& path, std::ostream& out, Recording& rec, int& status) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readRecordingFile(path, bytes, error)) {
        Log::write("arcflip: " + error);
        print(out, verdict(false, nullptr, nullptr, error));
        status = kBadRecording;
        return false;
    }
    const DecodeResult read = decodeRecording(bytes, rec, error);
    if (read != DecodeResult::Ok) {
        Log::write("arcflip: " + path + ": " + error);
        print(out, verdict(false, nullptr, nullptr, error));
        status = read == DecodeResult::OtherFormat ? kOtherVersion : kBadRecording;
        return false;
    }
    if (rec.version != ARCFLIP_VERSION && !options.anyVersion) {
        error = "recorded by arcflip " + rec.version + "; this is arcflip " + ARCFLIP_VERSION +
                ", whose runs may play differently (--any-version tries all the same)";
        Log::write("arcflip: " + path + ": " + error);
        print(out, verdict(false, &rec, nullptr, error));
        status = kOtherVersion;
        return false;
    }
    return true;
}

struct ReplaySession {
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<Replayer> replayer;
    std::unique_ptr<Providers> providers;
};

bool startSession(const AppOptions& options, bool headless, const Recording& rec, ReplaySession& s,
                  std::string& error) {
    Runtime::Options ro;
    ro.headless = headless;
    ro.storePath = ":memory:";
    Runtime::Failure failure;
    s.rt = Runtime::create(ro, error, failure);
    if (!s.rt) return false;
    Engine& engine = s.rt->engine();
    s.replayer = std::make_unique<Replayer>(engine, s.rt->store(), rec, runFlags());
    AppOptions po = options;
    po.services = "offline";
    // The services hand the run's score to the replay in progress.
    s.providers = std::make_unique<Providers>(engine, po, ":memory:");
    registerScenes(engine);
    if (!engine.hasScene(rec.scene)) {
        error = "the recording's scene '" + rec.scene + "' is not in this game";
        return false;
    }
    s.replayer->begin();
    return true;
}

// Reverses the order of construction, so the runtime, whose engine the other two were given, goes
// last. Resetting an empty pointer does nothing, so this also clears a session that startSession
// left half built.
void endSession(ReplaySession& s) {
    s.providers.reset();
    s.replayer.reset();
    s.rt.reset();
}

}  // namespace

const char* gameVersion() { return ARCFLIP_VERSION; }

GameFlags runFlags() {
    // A stored 2 turns godMode off and the spawner's switch on; 3 turns both on.
    return {[] { return (player2::godMode ? 1u : 0u) | (generator::start ? 2u : 0u); },
            [](std::uint32_t f) {
                player2::godMode = f & 1u;
                generator::start = f & 2u;
            }};
}

int verifyRecording(const AppOptions& options, std::ostream& out) {
    Recording rec;
    int status = 0;
    if (!load(options, options.verify, out, rec, status)) return status;
    ReplaySession s;
    std::string error;
    if (!startSession(options, true, rec, s, error)) {
        Log::write("arcflip: --verify: " + error);
        print(out, verdict(false, &rec, nullptr, error));
        endSession(s);
        return kBadRecording;
    }
    float dt = 0;
    while (s.replayer->nextFrame(dt)) s.rt->frame(dt);
    s.replayer->finish();
    const bool ok = !s.replayer->mismatched();
    print(out, verdict(ok, &rec, s.replayer.get(), s.replayer->what()));
    endSession(s);
    return ok ? kVerified : kMismatch;
}

int replayRecording(const AppOptions& options, std::ostream& out) {
    Recording rec;
    int status = 0;
    if (!load(options, options.replay, out, rec, status)) return status;
    ReplaySession s;
    std::string error;
    if (!startSession(options, options.headless, rec, s, error)) {
        Log::write("arcflip: --replay: " + error);
        endSession(s);
        return kBadRecording;
    }
    double next = Runtime::realSeconds();
    float dt = 0;
    while (stopSignal() == 0 && !s.rt->engine().quitRequested() && s.replayer->nextFrame(dt)) {
        s.rt->frame(dt);
        if (!options.headless) {
            next += dt;
            // More than a quarter second behind, the schedule restarts from now: due at 10.0 but
            // already at 10.4, next becomes 10.4 and the lost time is dropped. At 10.2 it stays,
            // and later frames catch up.
            if (Runtime::realSeconds() > next + 0.25) next = Runtime::realSeconds();
            Runtime::sleepUntil(next);
        }
    }
    // Runs only when the recording itself ran out, not when a signal or a quit ended the loop.
    if (stopSignal() == 0 && !s.rt->engine().quitRequested()) s.replayer->finish();
    const bool ok = !s.replayer->mismatched();
    print(out, verdict(ok, &rec, s.replayer.get(), s.replayer->what()));
    endSession(s);
    return ok ? kVerified : kMismatch;
}

std::string recordingsFolder(const std::string& storePath) {
    if (storePath.empty() || storePath == ":memory:") return {};
    // A save at saves/game.db gives saves/recordings; a bare game.db gives the relative folder
    // recordings.
    return (std::filesystem::path(storePath).parent_path() / "recordings").string();
}

RunRecords::RunRecords(Engine& engine, Store& store, const std::string& storePath) {
    RunRecorder::Options o;
    o.version = ARCFLIP_VERSION;
    o.isRun = isRunScene;
    o.flags = runFlags();
    recorder_ = std::make_unique<RunRecorder>(engine, store, std::move(o));
    const std::string folder = recordingsFolder(storePath);
    // With no folder the recorder is still made, but shelf_ and ghost_ stay null.
    if (folder.empty()) return;
    shelf_ = std::make_unique<RecordingShelf>(folder);
    RecordingShelf* shelf = shelf_.get();
    recorder_->onFinished([shelf](const FinishedRun& run) { shelf->keep(run); });
    ghost_ = std::make_unique<Ghost>(engine, *recorder_, *shelf_);
}

// The recorder's callback holds a raw pointer to the shelf, so the recorder must go first; shelf_
// is left to the member destructors, which run after this body. The ghost goes before the recorder
// it was given.
RunRecords::~RunRecords() {
    attract_.reset();
    ghost_.reset();
    recorder_.reset();
}

AttractMode& RunRecords::attract(Runtime& rt) {
    // The shelf may be null here. Later calls return the first object and ignore their rt.
    if (!attract_) attract_ = std::make_unique<AttractMode>(rt, shelf_.get());
    return *attract_;
}

}  // namespace af
