#pragma once
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/replay/recorder.h"

namespace af {

struct AppOptions;

// The version recordings are made and checked under.
const char* gameVersion();

// The run's process-wide values that a recording carries: the avatar's invulnerability
// (bit 0) and the spawner's switch (bit 1).
GameFlags runFlags();

// Exit statuses of --verify.
inline constexpr int kVerified = 0;
inline constexpr int kMismatch = 1;
inline constexpr int kBadRecording = 2;
inline constexpr int kOtherVersion = 3;

// --verify FILE: re-simulates the recording headless on an in-memory store and prints one
// JSON line to `out` (README.md, "Recordings").
int verifyRecording(const AppOptions& options, std::ostream& out);

// --replay FILE: plays the recording in a window (or headless) with its sound and screens,
// on an in-memory store; the save is never touched. 0 when it matched to its end.
int replayRecording(const AppOptions& options, std::ostream& out);

}  // namespace af

namespace af {

class RecordingShelf;
class AttractMode;
class Ghost;
class Runtime;

// The live game's recorder and the shelf its runs go to (none for an in-memory save).
class RunRecords {
public:
    RunRecords(Engine& engine, Store& store, const std::string& storePath);
    ~RunRecords();
    RunRecorder& recorder() { return *recorder_; }
    RecordingShelf* shelf() { return shelf_.get(); }
    // The attract mode over this shelf (made at first ask).
    AttractMode& attract(Runtime& rt);
    // The game ends: a run under way is kept as it stands.
    void stop() { recorder_->stop(); }

private:
    std::unique_ptr<RecordingShelf> shelf_;
    std::unique_ptr<RunRecorder> recorder_;
    std::unique_ptr<AttractMode> attract_;
    std::unique_ptr<Ghost> ghost_;
};

// Where the shelf of a save lives: a folder beside it; empty for an in-memory save.
std::string recordingsFolder(const std::string& storePath);

}  // namespace af
