// The file form of a recording: what goes in comes out, and a damaged or foreign file is
// refused with a reason instead of being half read.
#include <gtest/gtest.h>

#include "platform/replay/recording.h"

namespace af {
namespace {

// Builds the one recording that the tests below encode, damage and decode. The round trip compares
// its decoded fields with the originals, the damage tests alter its encoded bytes, and the
// malformed cases spoil a field before encoding. A call returns a new object, so a test may change
// its copy freely. The positions of events in the list matter, since a later test picks them by
// index.
Recording sample() {
    Recording r;
    r.version = "0.1.0";
    r.scene = "arc_TEMP0";
    // 9007199254740989 needs 53 bits, so a seed squeezed through 32 bits or a float would come
    // back changed.
    r.seed = (1ULL << 53) - 3;
    r.frameSeconds = 1.0f / 60.0f;
    r.clock.time = 12.345678901234;
    r.clock.fixedTime = 12.34;
    r.clock.timeScale = 0.5f;
    r.clock.frameCount = 777;
    r.clock.targetFrameRate = -1;
    r.heldKeys = 1u << 3;
    r.flags = 3;
    r.stored.push_back({"score", {Store::Type::Float, 0, -0.25f, ""}});
    // The lowest 32-bit int. It is written as a subtraction because the literal 2147483648 does
    // not fit an int.
    r.stored.push_back({"tryCount", {Store::Type::Int, -2147483647 - 1, 0, ""}});
    // Quotes and a newline inside a stored string must survive the trip unaltered.
    r.stored.push_back({"lang", {Store::Type::String, 0, 0, "ENG \"x\"\n"}});
    r.end = Recording::End::Score;
    r.frames = 100000;
    r.score = -42;
    r.board = "arcs";
    Recording::Event key;
    key.frame = 1;
    key.key = 14;
    key.down = true;
    Recording::Event up = key;
    up.frame = 2;
    up.down = false;
    Recording::Event aimed;
    aimed.frame = 2;
    aimed.kind = Recording::Event::Kind::Pointer;
    aimed.down = true;
    aimed.position = {640.5f, -3.25f};
    aimed.target = "TapArea";
    // Copied from the aimed event, so the target has to be cleared to give a pointer event with an
    // empty one.
    Recording::Event plain = aimed;
    plain.frame = 90000;
    plain.down = false;
    plain.target.clear();
    Recording::Event dt;
    dt.frame = 99999;
    dt.kind = Recording::Event::Kind::FrameTime;
    dt.seconds = 1.0f / 30.0f;
    Recording::Event flags;
    flags.frame = 100000;
    flags.kind = Recording::Event::Kind::Flags;
    flags.flags = 2;
    // Frames run 1, 2, 2, 90000, 99999, 100000: two events share a frame, and the last falls
    // exactly on the final frame, which is still valid. The frame time change must stay at index
    // 4, where a malformed case looks for it.
    r.events = {key, up, aimed, plain, dt, flags};
    r.checkpoints.push_back({60, {0xdeadbeef, {1, 2, 3, 4, 5, 6}}});
    r.checkpoints.push_back({100000, {7, {0, 255, 0, 0, 0, 9}}});
    return r;
}

TEST(RecordingFile, EverythingReadsBackAsWritten) {
    const Recording in = sample();
    Recording out;
    std::string error;
    // Stops the test here on a failed decode, since the fields of out would mean nothing. The
    // float comparisons below are exact, not near.
    ASSERT_EQ(decodeRecording(encodeRecording(in), out, error), DecodeResult::Ok) << error;
    EXPECT_EQ(out.version, in.version);
    EXPECT_EQ(out.scene, in.scene);
    EXPECT_EQ(out.seed, in.seed);
    EXPECT_EQ(out.frameSeconds, in.frameSeconds);
    EXPECT_EQ(out.clock.time, in.clock.time);
    EXPECT_EQ(out.clock.fixedTime, in.clock.fixedTime);
    EXPECT_EQ(out.clock.timeScale, in.clock.timeScale);
    EXPECT_EQ(out.clock.frameCount, in.clock.frameCount);
    EXPECT_EQ(out.heldKeys, in.heldKeys);
    EXPECT_EQ(out.flags, in.flags);
    ASSERT_EQ(out.stored.size(), 3u);
    EXPECT_EQ(out.stored[0].value.floatValue, -0.25f);
    EXPECT_EQ(out.stored[1].value.intValue, in.stored[1].value.intValue);
    EXPECT_EQ(out.stored[2].value.stringValue, in.stored[2].value.stringValue);
    EXPECT_EQ(out.end, in.end);
    EXPECT_EQ(out.frames, in.frames);
    EXPECT_EQ(out.score, -42);
    EXPECT_EQ(out.board, "arcs");
    ASSERT_EQ(out.events.size(), in.events.size());
    // Compares the listed fields whatever the event's kind, so a field the kind has no use for,
    // such as the seconds of a key press, must also read back as it was.
    for (std::size_t i = 0; i < in.events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out.events[i].frame, in.events[i].frame);
        EXPECT_EQ(out.events[i].kind, in.events[i].kind);
        EXPECT_EQ(out.events[i].down, in.events[i].down);
        EXPECT_EQ(out.events[i].key, in.events[i].key);
        EXPECT_EQ(out.events[i].position.x, in.events[i].position.x);
        EXPECT_EQ(out.events[i].position.y, in.events[i].position.y);
        EXPECT_EQ(out.events[i].target, in.events[i].target);
        EXPECT_EQ(out.events[i].seconds, in.events[i].seconds);
        EXPECT_EQ(out.events[i].flags, in.events[i].flags);
    }
    ASSERT_EQ(out.checkpoints.size(), 2u);
    EXPECT_EQ(out.checkpoints[0].frame, 60u);
    EXPECT_EQ(out.checkpoints[0].hash, in.checkpoints[0].hash);
    EXPECT_EQ(out.checkpoints[1].hash, in.checkpoints[1].hash);
}

// A file cut anywhere, a flipped byte anywhere, or one with bytes added is refused.
TEST(RecordingFile, DamagedFilesAreRefusedWherever) {
    const std::vector<std::uint8_t> good = encodeRecording(sample());
    Recording out;
    std::string error;
    // Starts with an empty file and ends one byte short of the whole. Any refusal will do, because
    // damage may also show up as another format.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_NE(decodeRecording(bytes, out, error), DecodeResult::Ok) << "cut at " << cut;
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::vector<std::uint8_t> bytes = good;
        // Flips a single bit, so the byte is sure to differ, and in a new copy, so there is one
        // damaged byte at a time.
        bytes[at] ^= 0x10;
        EXPECT_NE(decodeRecording(bytes, out, error), DecodeResult::Ok) << "flipped at " << at;
    }
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(decodeRecording(longer, out, error), DecodeResult::Malformed);
}

// A consistent file that lies (events past its frames, a zero frame time) is no recording.
TEST(RecordingFile, AFileThatDoesNotHoldTogetherIsMalformed) {
    // The fields are spoiled before encoding, so the bytes are written consistently and the
    // decoder has to judge the contents. With 100000 frames, the first two cases place something
    // on frame 100001.
    struct Case {
        const char* what;
        void (*spoil)(Recording&);
    } cases[] = {
        {"event after the last frame", [](Recording& r) { r.events.back().frame = r.frames + 1; }},
        {"checkpoint after the last frame", [](Recording& r) { r.checkpoints.back().frame = r.frames + 1; }},
        {"no scene", [](Recording& r) { r.scene.clear(); }},
        {"zero frame time", [](Recording& r) { r.frameSeconds = 0; }},
        {"a frame time change to nothing", [](Recording& r) { r.events[4].seconds = -1; }},
    };
    for (const auto& c : cases) {
        Recording r = sample();
        c.spoil(r);
        Recording out;
        std::string error;
        EXPECT_EQ(decodeRecording(encodeRecording(r), out, error), DecodeResult::Malformed) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Overwriting byte 4 also damages the file, so the decoder must look at the format number before
// it reports damage, and must quote the number it found.
TEST(RecordingFile, AnotherFormatIsToldApartFromDamage) {
    std::vector<std::uint8_t> bytes = encodeRecording(sample());
    bytes[4] = 9;
    Recording out;
    std::string error;
    EXPECT_EQ(decodeRecording(bytes, out, error), DecodeResult::OtherFormat);
    EXPECT_NE(error.find("format 9"), std::string::npos) << error;
}

}  // namespace
}  // namespace af
