/*
 * Turns a Recording into a compact byte string and back, and carries those bytes to and from disk.
 * Encoding appends the header, stored values, outcome, events and checkpoints in one fixed order
 * and closes with a check sum. Decoding checks the magic, format and sum first, then reads the
 * same fields in the same order. The fields carry no tags, so a change of order or width on one
 * side needs the same change on the other. Short input is caught late: a failed read makes the
 * later ones yield zero, and one test near the end reports it.
 */
#include "platform/replay/recording.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace af {

namespace {

constexpr char kMagic[4] = {'A', 'F', 'R', 'P'};
// The game has fewer keys than this; a byte above it is a pointer, frame-time or flags event.
constexpr unsigned char kKeyRelease = 0x20;
// The low two bits are free for the flags, so pointer events take codes 0x40 to 0x43.
constexpr unsigned char kPointer = 0x40;  // | 1: up, | 2: aimed at a named object
// This code and the two after it differ from kPointer above the low two bits, so the decoder's
// masked test for pointers does not catch them.
constexpr unsigned char kFrameTime = 0x50;
constexpr unsigned char kFlags = 0x51;
constexpr unsigned char kBlocked = 0x52;
constexpr std::size_t kMaxText = 4096;
// Caps the list lengths and the frame count on reading, which also bounds the frame loop in
// Recording::seconds().
constexpr std::uint32_t kMaxCount = 50'000'000;

class Writer {
public:
    std::vector<std::uint8_t> out;
    void byte(std::uint8_t b) { out.push_back(b); }
    // Seven bits a byte, lowest group first; a set top bit says that more follow. 300 becomes 0xAC
    // 0x02: its low seven bits 0x2C with the top bit set, then 300 >> 7 = 2.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<std::uint8_t>(v));
    }
    // Folds the sign into the lowest bit, so that small values of either sign stay short: 0, -1,
    // 1, -2 become 0, 1, 2, 3. v >> 63 is all ones for a negative v and flips the shifted bits.
    void signedVarint(std::int64_t v) {
        varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    // Lowest byte first whatever the host's byte order, so a file reads the same on every machine.
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // The bit pattern is stored, not a decimal form, so the value comes back exactly.
    void f32(float f) { u32(std::bit_cast<std::uint32_t>(f)); }
    void f64(double d) { u64(std::bit_cast<std::uint64_t>(d)); }
    void text(const std::string& s) {
        varint(s.size());
        out.insert(out.end(), s.begin(), s.end());
    }
};

// A bounds-checked cursor over bytes it does not own; they must outlive it. The first failed read
// clears ok_ for good and moves to the end, so callers can read a group of fields and test ok()
// once. Until then a zero may be either data or a failure.
class Reader {
public:
    Reader(const std::uint8_t* p, std::size_t n) : p_(p), end_(p + n) {}
    bool ok() const { return ok_; }
    std::uint8_t byte() {
        if (p_ >= end_) return fail();
        return *p_++;
    }
    // Takes at most ten bytes (shifts 0 to 63) and fails if the tenth still announces another. ok_
    // is tested after each byte because the zero of a failed read would otherwise pass for a final
    // byte.
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            if (!ok_) return 0;
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail();
    }
    // Undoes the writer's folding: 3 gives 1 ^ -1 = -2, and 2 gives 1 ^ 0 = 1.
    std::int64_t signedVarint() {
        const std::uint64_t u = varint();
        return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
    }
    // Refuses an oversized length before a caller loops on it; a failure returns 0, so the loop
    // does not run.
    std::uint32_t count() {
        const std::uint64_t n = varint();
        if (n > kMaxCount) return fail();
        return static_cast<std::uint32_t>(n);
    }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return v;
    }
    std::uint64_t u64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
        return v;
    }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }
    std::string text() {
        const std::uint64_t n = varint();
        // The length is compared with the bytes left before the string is built, so a false length
        // cannot read past the end.
        if (!ok_ || n > kMaxText || n > static_cast<std::uint64_t>(end_ - p_)) return fail(), std::string();
        std::string s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
        p_ += n;
        return s;
    }
    // Also true after a failure, since fail() moves to the end; it means a complete read only
    // together with ok().
    bool atEnd() const { return p_ == end_; }

private:
    // Returns zero so that the numeric readers can fail and return in one statement.
    std::uint8_t fail() {
        ok_ = false;
        p_ = end_;
        return 0;
    }
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool ok_ = true;
};

// The number of parts is not written; readHash takes it from StateHash, so changing it there
// changes the file layout.
void writeHash(Writer& w, const StateHash& h) {
    w.u32(h.total);
    for (std::uint8_t part : h.parts) w.byte(part);
}

StateHash readHash(Reader& r) {
    StateHash h;
    h.total = r.u32();
    for (std::uint8_t& part : h.parts) part = r.byte();
    return h;
}

}  // namespace

// Adds up the frame lengths in one forward pass, which needs the events in frame order. A
// FrameTime event counts from its own frame until the next one: three frames starting at 0.02 s,
// with 0.03 s set in frame 3, give 0.07 s if the cap does not cut in.
double Recording::seconds() const {
    double total = 0;
    float dt = frameSeconds;
    std::size_t next = 0;
    for (std::uint32_t f = 1; f <= frames; ++f) {
        for (; next < events.size() && events[next].frame <= f; ++next)
            if (events[next].kind == Event::Kind::FrameTime) dt = events[next].seconds;
        total += std::min(dt, Time::kMaxFrame);
    }
    return total;
}

// The common reflected CRC-32, as used by zip and PNG; empty input gives 0.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    // Built once, on the first call. Each entry is its index put through eight single-bit steps,
    // so the loop below needs one lookup per byte.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Expects events and checkpoints in ascending frame order, because only the differences between
// frames are stored.
std::vector<std::uint8_t> encodeRecording(const Recording& r) {
    Writer w;
    for (char c : kMagic) w.byte(static_cast<std::uint8_t>(c));
    w.byte(Recording::kFormat);
    w.text(r.version);
    w.text(r.scene);
    w.varint(r.seed);
    w.f32(r.frameSeconds);
    w.f64(r.clock.time);
    w.f64(r.clock.fixedTime);
    w.f64(r.clock.unscaledTime);
    w.f32(r.clock.timeScale);
    w.f32(r.clock.deltaTime);
    w.f32(r.clock.unscaledDeltaTime);
    w.f32(r.clock.smoothDeltaTime);
    w.signedVarint(r.clock.frameCount);
    w.signedVarint(r.clock.targetFrameRate);
    w.byte(r.clock.vsync ? 1 : 0);
    w.varint(r.heldKeys);
    w.varint(r.flags);
    w.varint(r.stored.size());
    for (const auto& s : r.stored) {
        w.text(s.key);
        // The type goes before the value because it alone tells the decoder how the value is laid
        // out.
        w.byte(static_cast<std::uint8_t>(s.value.type));
        switch (s.value.type) {
            case Store::Type::Int: w.signedVarint(s.value.intValue); break;
            case Store::Type::Float: w.f32(s.value.floatValue); break;
            case Store::Type::String: w.text(s.value.stringValue); break;
        }
    }
    w.byte(static_cast<std::uint8_t>(r.end));
    w.varint(r.frames);
    w.signedVarint(r.score);
    w.text(r.board);
    w.varint(r.events.size());
    std::uint32_t last = 0;
    for (const auto& e : r.events) {
        // Stores the distance from the previous event: frames 5, 5, 9 become 5, 0, 4, mostly one
        // byte each.
        w.varint(e.frame - last);
        last = e.frame;
        switch (e.kind) {
            // The key must fit in the five bits below kKeyRelease: key 5 is 0x05 going down and
            // 0x25 coming up.
            case Recording::Event::Kind::Key: w.byte(static_cast<std::uint8_t>(e.key | (e.down ? 0 : kKeyRelease))); break;
            case Recording::Event::Kind::Pointer:
                // A press on a named target is 0x42 and a release without one 0x41; the name
                // follows only when its bit is set.
                w.byte(static_cast<std::uint8_t>(kPointer | (e.down ? 0 : 1) | (e.target.empty() ? 0 : 2)));
                w.f32(e.position.x);
                w.f32(e.position.y);
                if (!e.target.empty()) w.text(e.target);
                break;
            case Recording::Event::Kind::FrameTime:
                w.byte(kFrameTime);
                w.f32(e.seconds);
                break;
            case Recording::Event::Kind::Flags:
                w.byte(kFlags);
                w.varint(e.flags);
                break;
            case Recording::Event::Kind::Blocked:
                w.byte(kBlocked);
                w.byte(e.flags ? 1 : 0);
                break;
        }
    }
    w.varint(r.checkpoints.size());
    // Checkpoint distances start again from zero, as they do in the decoder.
    last = 0;
    for (const auto& c : r.checkpoints) {
        w.varint(c.frame - last);
        last = c.frame;
        writeHash(w, c.hash);
    }
    // The sum covers everything so far, magic included, and is computed before its own four bytes
    // are appended.
    w.u32(crc32(w.out.data(), w.out.size()));
    // out is a member, not a local variable, so without the move it would be copied.
    return std::move(w.out);
}

// Clears out first and fills it as it reads, so after any result but Ok it may hold part of a
// recording; error then says why.
DecodeResult decodeRecording(const std::vector<std::uint8_t>& bytes, Recording& out, std::string& error) {
    out = Recording{};
    // Four bytes of magic, one of format and four of check sum make nine the least size, which
    // keeps the fixed offsets below in range.
    if (bytes.size() < sizeof kMagic + 1 + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a recording (no AFRP header)";
        return DecodeResult::Malformed;
    }
    // Tested before the check sum, so that a file in another format is reported as such even if
    // the rest of it is laid out differently.
    if (bytes[4] != Recording::kFormat) {
        error = "a recording in format " + std::to_string(bytes[4]) + "; this game reads format " +
                std::to_string(Recording::kFormat);
        return DecodeResult::OtherFormat;
    }
    const std::size_t body = bytes.size() - 4;
    Reader tail(bytes.data() + body, 4);
    if (tail.u32() != crc32(bytes.data(), body)) {
        error = "the recording is damaged (its check sum does not match)";
        return DecodeResult::Malformed;
    }
    // Stops short of the check sum, so atEnd() later means that the fields used up the body
    // exactly.
    Reader r(bytes.data() + 5, body - 5);
    out.version = r.text();
    out.scene = r.text();
    out.seed = r.varint();
    out.frameSeconds = r.f32();
    out.clock.time = r.f64();
    out.clock.fixedTime = r.f64();
    out.clock.unscaledTime = r.f64();
    out.clock.timeScale = r.f32();
    out.clock.deltaTime = r.f32();
    out.clock.unscaledDeltaTime = r.f32();
    out.clock.smoothDeltaTime = r.f32();
    out.clock.frameCount = r.signedVarint();
    out.clock.targetFrameRate = static_cast<int>(r.signedVarint());
    out.clock.vsync = r.byte() != 0;
    out.heldKeys = static_cast<std::uint32_t>(r.varint());
    out.flags = static_cast<std::uint32_t>(r.varint());
    const std::uint32_t stored = r.count();
    // Testing ok() on each pass ends the loop at the first short read instead of adding empty
    // entries up to the claimed count.
    for (std::uint32_t i = 0; i < stored && r.ok(); ++i) {
        Recording::StoredValue s;
        s.key = r.text();
        const std::uint8_t type = r.byte();
        // Checked before the cast, so the switch sees only 0 to 2. A failed read gives 0 and
        // passes here, to be reported as a short file at the end.
        if (type > 2) {
            error = "stored value '" + s.key + "' has an unknown type";
            return DecodeResult::Malformed;
        }
        s.value.type = static_cast<Store::Type>(type);
        switch (s.value.type) {
            case Store::Type::Int: s.value.intValue = static_cast<int>(r.signedVarint()); break;
            case Store::Type::Float: s.value.floatValue = r.f32(); break;
            case Store::Type::String: s.value.stringValue = r.text(); break;
        }
        out.stored.push_back(std::move(s));
    }
    // The raw byte is kept for the range check further down.
    const std::uint8_t end = r.byte();
    out.end = static_cast<Recording::End>(end);
    out.frames = static_cast<std::uint32_t>(r.varint());
    out.score = r.signedVarint();
    out.board = r.text();
    const std::uint32_t events = r.count();
    std::uint64_t frame = 0;
    for (std::uint32_t i = 0; i < events && r.ok(); ++i) {
        Recording::Event e;
        frame += r.varint();
        e.frame = static_cast<std::uint32_t>(frame);
        const std::uint8_t code = r.byte();
        if (code < kPointer) {
            e.kind = Recording::Event::Kind::Key;
            // Code 0x25 has the release bit set, so it is key 5 coming up.
            e.down = !(code & kKeyRelease);
            e.key = code & (kKeyRelease - 1);
        } else if ((code & ~3) == kPointer) {
            e.kind = Recording::Event::Kind::Pointer;
            e.down = !(code & 1);
            e.position.x = r.f32();
            e.position.y = r.f32();
            if (code & 2) e.target = r.text();
        } else if (code == kFrameTime) {
            e.kind = Recording::Event::Kind::FrameTime;
            e.seconds = r.f32();
        } else if (code == kFlags) {
            e.kind = Recording::Event::Kind::Flags;
            e.flags = static_cast<std::uint32_t>(r.varint());
        } else if (code == kBlocked) {
            e.kind = Recording::Event::Kind::Blocked;
            e.flags = r.byte();
            if (e.flags > 1) {
                error = "event " + std::to_string(i) + " blocks input neither on nor off";
                return DecodeResult::Malformed;
            }
        } else {
            error = "event " + std::to_string(i) + " has an unknown kind";
            return DecodeResult::Malformed;
        }
        out.events.push_back(std::move(e));
    }
    const std::uint32_t checkpoints = r.count();
    // After the loop this holds the last checkpoint's frame, or 0 without any, which the header
    // check compares with the run's length.
    frame = 0;
    for (std::uint32_t i = 0; i < checkpoints && r.ok(); ++i) {
        Recording::Checkpoint c;
        frame += r.varint();
        c.frame = static_cast<std::uint32_t>(frame);
        c.hash = readHash(r);
        out.checkpoints.push_back(c);
    }
    // Short reads anywhere above surface here: the zero they yield decodes as a key event, not as
    // an unknown kind.
    if (!r.ok() || !r.atEnd()) {
        error = r.ok() ? "the recording has bytes after its end" : "the recording ends too soon";
        return DecodeResult::Malformed;
    }
    // Written as !(x > 0) so that a NaN is refused too, which x <= 0 would let through.
    if (end > 2 || frame > out.frames || out.frames > kMaxCount || !(out.frameSeconds > 0) ||
        out.frameSeconds > Time::kMaxFrame || out.scene.empty()) {
        error = "the recording's header does not hold together";
        return DecodeResult::Malformed;
    }
    // Frames count from 1. This waits until out.frames itself has passed its check.
    for (const auto& e : out.events)
        if (e.frame < 1 || e.frame > out.frames || (e.kind == Recording::Event::Kind::FrameTime && !(e.seconds > 0))) {
            error = "an event lies outside the recording's frames";
            return DecodeResult::Malformed;
        }
    return DecodeResult::Ok;
}

// Loads the raw bytes only; whether they form a recording is for decodeRecording to tell.
bool readRecordingFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    // On some systems a folder opens like a file and fails only when read, so it is asked about
    // first. With ec a missing path does not throw and falls through to the open below.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + " is a folder, not a recording";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Writes to a side file and then renames it over the target, so a failed write leaves an earlier
// file at that path as it was. The side file sits in the same folder, which keeps the rename
// within one file system.
bool writeRecordingFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a full disk may show only now; the stream is
        // tested after it, which also covers a failed open.
        out.close();
        if (!out) {
            std::remove(part.c_str());
            error = "cannot write " + path;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::remove(part.c_str());
        error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace af
