#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/store/store.h"

namespace af {

// The state hash of one moment, in parts so that a mismatch can say what differs.
struct StateHash {
    enum Part : unsigned char { Positions, Velocities, Angles, Bodies, StoreValues, GameplayRandom, kParts };
    std::uint32_t total = 0;       // over everything below, at full width
    std::uint8_t parts[kParts]{};  // one byte of each part's own hash
    bool operator==(const StateHash&) const = default;
};

// One run as its start, its inputs and the hashes of its state (README.md, "Recordings").
struct Recording {
    static constexpr std::uint8_t kFormat = 1;

    enum class End : unsigned char {
        Score = 0,      // the run reported its score to the game services (in the last frame)
        SceneLeft = 1,  // the last frame asked for another scene
        Stopped = 2,    // the game ended after the last frame
    };

    struct StoredValue {
        std::string key;
        Store::Value value;
    };

    struct Event {
        enum class Kind : unsigned char { Key, Pointer, FrameTime, Flags, Blocked };
        std::uint32_t frame = 0;  // 1 = the run's first frame
        Kind kind = Kind::Key;
        bool down = false;       // key press / pointer down
        unsigned char key = 0;   // Key's number
        Vec2 position;           // pointer, canvas units
        std::string target;      // pointer aimed at a named UI object; empty: at the position
        float seconds = 0;       // frame time from this frame on
        std::uint32_t flags = 0; // the game's process-wide flags from this frame on; for
                                 // Blocked, 1 while a modal screen takes all input
    };

    struct Checkpoint {
        std::uint32_t frame = 0;  // after this frame; the last one is the run's end
        StateHash hash;
    };

    std::string version;  // the game version that recorded it
    std::string scene;
    std::uint64_t seed = 0;     // both random streams are seeded from it as --seed does
    float frameSeconds = 0;     // frame time of the first frame
    Time clock;                 // the engine's clocks when the run began
    std::uint32_t heldKeys = 0;
    std::uint32_t flags = 0;
    std::vector<StoredValue> stored;  // the whole store when the run began
    End end = End::Stopped;
    std::uint32_t frames = 0;
    std::int64_t score = 0;     // what the run reported to the game services; 0: nothing
    std::string board;          // the leaderboard it went to; empty: none
    std::vector<Event> events;
    std::vector<Checkpoint> checkpoints;

    double seconds() const;  // game seconds the frames cover at time scale 1
};

// The file form: compact, versioned, checked by a CRC. decode() says why a file is refused.
std::vector<std::uint8_t> encodeRecording(const Recording& r);
enum class DecodeResult { Ok, Malformed, OtherFormat };
DecodeResult decodeRecording(const std::vector<std::uint8_t>& bytes, Recording& out, std::string& error);

bool readRecordingFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
// Written beside and renamed over, so that a crash never leaves half a file.
bool writeRecordingFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

// CRC-32 (the zlib polynomial), the file's last four bytes.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size);

}  // namespace af
