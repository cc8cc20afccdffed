/*
 * Reduces the simulation to a small fingerprint, so that a replay can be compared with its
 * recording and a difference named by part. hashState() feeds bodies, touched store keys and the
 * gameplay random state into one running hash per part, then keeps a byte of each and folds them
 * all at full width into the total. describeDifference() turns unequal bytes back into names. The
 * result depends on the order of fields and objects, so changing what is fed in makes existing
 * recordings mismatch.
 */
#include "platform/replay/state_hash.h"

#include <bit>

#include "platform/core/engine.h"
#include "platform/physics/body.h"
#include "platform/replay/run_keys.h"
#include "platform/store/store.h"

namespace af {

namespace {

// 64-bit FNV-1a over little-endian words, finished by a strong mix.
constexpr std::uint64_t kOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kPrime = 0x100000001b3ULL;

struct Fnv {
    std::uint64_t h = kOffset;
    void byte(std::uint8_t b) { h = (h ^ b) * kPrime; }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // -0 and 0 are the same position; every NaN is the same NaN.
    void f32(float f) {
        if (f == 0) f = 0;
        if (f != f) f = std::bit_cast<float>(0x7fc00000u);
        u32(std::bit_cast<std::uint32_t>(f));
    }
    void text(std::string_view s) {
        // The length goes in first so that neighbouring texts cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        u32(static_cast<std::uint32_t>(s.size()));
        for (char c : s) byte(static_cast<std::uint8_t>(c));
    }
};

// Multiplication carries bits only upward; shifting the high bits down lets the low byte kept in
// StateHash::parts depend on the whole running hash.
std::uint64_t finish(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Indexed by StateHash::Part, so the order must follow that enum.
constexpr const char* kPartNames[StateHash::kParts] = {"body positions", "body velocities", "body angles",
                                                        "the set of bodies", "stored values",
                                                        "the gameplay random stream"};

}  // namespace

StateHash hashState(const Engine& engine, const Store& store, const RunKeys& keys) {
    Fnv part[StateHash::kParts];
    for (const auto& owned : engine.objects()) {
        const SceneObject& o = *owned;
        // Destroyed objects can still be in the list and are skipped; inactive ones do count, with
        // an activity byte of 0.
        if (o.destroyed()) continue;
        const Body* body = o.get<Body>();
        if (!body || body->destroyed()) continue;
        const Vec3 p = o.position();
        part[StateHash::Positions].f32(p.x);
        part[StateHash::Positions].f32(p.y);
        const Vec2 v = body->velocity();
        part[StateHash::Velocities].f32(v.x);
        part[StateHash::Velocities].f32(v.y);
        part[StateHash::Velocities].f32(body->angularVelocity());
        part[StateHash::Angles].f32(o.rotation());
        part[StateHash::Bodies].text(o.name());
        part[StateHash::Bodies].byte(o.activeInHierarchy() ? 1 : 0);
    }
    // Keys in no order: each key's own hash is summed. An absent key counts too.
    std::uint64_t stored = 0;
    keys.forEachTouched([&](const std::string& key) {
        Fnv f;
        f.text(key);
        const Store::Value* value = store.peek(key);
        if (!value) {
            f.byte(0xff);
        } else {
            // The type byte keeps an int 0 apart from a float 0, whose four bytes are equal, and
            // 0xff sets an absent key apart from both.
            f.byte(static_cast<std::uint8_t>(value->type));
            switch (value->type) {
                case Store::Type::Int: f.u32(static_cast<std::uint32_t>(value->intValue)); break;
                case Store::Type::Float: f.f32(value->floatValue); break;
                case Store::Type::String: f.text(value->stringValue); break;
            }
        }
        stored += finish(f.h);
    });
    part[StateHash::StoreValues].u64(stored);
    part[StateHash::GameplayRandom].u64(engine.random().state());

    StateHash out;
    Fnv total;
    for (int i = 0; i < StateHash::kParts; ++i) {
        const std::uint64_t h = finish(part[i].h);
        out.parts[i] = static_cast<std::uint8_t>(h);
        total.u64(h);
    }
    out.total = static_cast<std::uint32_t>(finish(total.h));
    return out;
}

// Meant for hashes that differ; two equal ones also give the fallback text.
std::string describeDifference(const StateHash& expected, const StateHash& actual) {
    std::string out;
    for (int i = 0; i < StateHash::kParts; ++i)
        if (expected.parts[i] != actual.parts[i]) out += (out.empty() ? "" : ", ") + std::string(kPartNames[i]);
    // One byte a part can match by chance; the whole hash still tells.
    return out.empty() ? "the state (no single part can be named)" : out;
}

}  // namespace af
