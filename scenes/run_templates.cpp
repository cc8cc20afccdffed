/*
 * Builds the factories from which a run spawns its shots, effects, enemies and hazards. Each make
 * function works in two stages: once, it assembles a constant node description and its clips; then
 * the function it returns builds that description into an engine on every call and attaches
 * behaviours, voices and links to other templates. Descriptions, clips and part names are held by
 * shared pointers inside those functions, so instances share them. Explosions and debris also
 * rewrite pooled clips for each instance, and depend on the order in which their tracks were laid
 * out. Templates that spawn others receive them by value, so the spawned ones must be made first.
 */
#include "scenes/run_templates.h"

#include <array>
#include <cmath>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/random.h"
#include "run/enemy.h"
#include "run/hazard_zone.h"
#include "run/explosion.h"
#include "run/scroll_motion.h"
#include "scenes/anim_kit.h"
#include "scenes/kit.h"
#include "scenes/palette.h"
#include "shell/rotator.h"
#include "state/corridor.h"
#include "state/tags.h"
#include "terminal/settings.h"

namespace af {

namespace {

namespace pal = palette;
using kit::Collider;

// The sign of a speed gives its direction along x: the avatar's shots and the bomb sent from
// behind it are positive, the hostile beam that comes the other way is negative.
constexpr float kShotSpeed = 14;
// Three shots: a heavy enemy is in reach of about five before it passes the avatar.
constexpr float kHeavyHp = 0.35f;
constexpr float kGunShotSpeed = 12;
constexpr float kBlackBulletSpeed = 11;
constexpr float kDynamicBombSpeed = 18;
// Has to stay larger in size than the scroll's speed, or the beam would no longer overtake the
// bombs ahead of it.
constexpr float kSuperLazerSpeed = -10;
constexpr float kEndless = 1e6f;  // hit points of things that lasers must not remove

// Replaces the alpha, it does not multiply it. Fades end on the same colour at alpha 0, so only
// the opacity changes and the hue does not drift toward black.
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Sets the collider alone and leaves the rest of the body at its defaults. Every colliding
// template below goes through here, so a field added here reaches shots, bombs, enemies and
// hazards alike.
kit::Body trigger(Collider c) { return kit::Body{.collider = std::move(c)}; }
// Leaves the shape unset and so relies on the collider's default shape; disc has to name its own.
Collider box(Vec2 size) { return Collider{.size = size}; }
Collider disc(float radius) { return Collider{.shape = ColliderShape::Circle, .radius = radius}; }

// A template's root and its still parts are described once; each instantiation builds
// that description and then adds what belongs to the instance (behaviours, voices).
using Finish = std::function<void(kit::Scope&, SceneObject&)>;

// The node is moved into a shared constant, so the returned function can be copied and called
// repeatedly without assembling the child list again. finish is called on every instantiation and
// must not be empty, since calling an empty std::function throws.
Template described(kit::Node root, Finish finish) {
    auto desc = std::make_shared<const kit::Node>(std::move(root));
    return [desc, finish = std::move(finish)](Engine& e) -> SceneObject& {
        // The scope ends with this call while the object is returned by reference, so the object
        // must not depend on the scope for its lifetime.
        kit::Scope s(e);
        SceneObject& o = s.add(*desc);
        // Runs once the whole tree stands, so finish can look up children by name, as makeEnemy
        // does with its bar, or add more of them under the root.
        finish(s, o);
        return o;
    };
}

// A null clip leaves the object silent, with neither a source nor a SoundScript. Otherwise the
// sound starts as the object appears, which is why makeEnemy adds its source by itself: a hit
// sound has to wait for a hit.
void voice(kit::Scope& s, SceneObject& o, const std::shared_ptr<AudioClip>& clip, float volume) {
    if (!clip) return;
    s.add(kit::Audio{.clip = clip, .volume = volume, .playOnAwake = true}, o);
    o.add<SoundScript>().mix = volume;  // the player's sound volume scales the mix
}

// Takes the pace from the global speed, so objects that belong to the corridor move together;
// flies gives an object a speed of its own instead.
void scrolls(SceneObject& o) { o.add<move>().GlobalSpeed = true; }
void flies(SceneObject& o, float speed) { o.add<move>().speed = speed; }

// A state entered when the object is first drawn.
kit::Animator playsOnAppear(kit::Clip clip, const char* state = "play") {
    // The single state is also the default one, so nothing has to trigger it. The hurt animator in
    // makeEnemy names no default, because its clip answers a hit and not the object's appearance.
    return kit::Animator{.states = {{state, std::move(clip)}}, .defaultState = state};
}

// The clips of an effect that draws its motion afresh for each instance (sparks flung
// along new spokes): each is kept once made and refilled in place when no animator plays
// it any more, so that an effect in steady play makes no clip. Only the keys' values
// change between instances; the layout, and so the keys' order, stays as made.
class FreshClips {
public:
    // Made with room for more than play ever has alive at once (8, when every bomb on the
    // screen goes off as an arc ends), so that not even that frame makes a clip.
    static constexpr std::size_t kWarm = 24;

    // Room is reserved before the slots are filled, so the first 24 go in without a reallocation.
    // layout_ and state_ are declared ahead of slots_ and are therefore ready when make() copies
    // them.
    FreshClips(AnimClip layout, const char* state) : layout_(std::move(layout)), state_(state) {
        slots_.reserve(kWarm);
        while (slots_.size() < kWarm) make();
    }

    // A clip laid out as given and free for new values, and the parts of an animator that
    // plays it on appearing.
    std::pair<AnimClip&, const std::shared_ptr<const AnimatorParts>&> take() {
        // A count of one means that only the slot holds the parts, so nobody is playing the clip
        // and its keys may be rewritten. The caller must hand the parts to an animator before the
        // next take(), or that call would return the same slot. A reused clip still carries the
        // previous instance's values, so each varying key has to be set again.
        for (Slot& slot : slots_)
            if (slot.parts.use_count() == 1) return {*slot.clip, slot.parts};
        // Reached only when every slot is in use: with 24 instances alive, the 25th adds a slot,
        // which then stays in the pool. This growth can move the slots, so a reference to parts
        // from an earlier take() must not be kept across it.
        make();
        return {*slots_.back().clip, slots_.back().parts};
    }

private:
    // Copies the layout into a new clip and keeps a plain pointer for writing, taken before the
    // shared pointer is moved into the state. From then on the parts own the clip, so the pointer
    // is good for as long as the slot holds them.
    void make() {
        auto clip = std::make_shared<AnimClip>(layout_);
        AnimClip* raw = clip.get();
        slots_.push_back({raw, std::make_shared<const AnimatorParts>(
                                   AnimatorParts{.states = {{state_, std::move(clip)}}, .defaultState = state_})});
    }

    // Pairs a writable view of a clip with the parts that animators share. The pointer and the
    // parts must always come from the same make(), or the keys of one clip would be changed while
    // another one is played.
    struct Slot {
        AnimClip* clip;  // owned by the parts' one state
        std::shared_ptr<const AnimatorParts> parts;  // held besides by each animator playing it
    };
    // Never changed after construction, so a clip made late in a run starts from the same keys as
    // the first ones.
    AnimClip layout_;
    const char* state_;
    std::vector<Slot> slots_;
};

// "Spark0", "Spark1", ...: made once, not at every explosion.
template <std::size_t N>
std::array<std::string, N> numbered(const char* stem) {
    // The same strings name both the child shapes and the tracks that move them, so the two cannot
    // drift apart. For N = 8 and the stem "Spark" the last name is "Spark7".
    std::array<std::string, N> out;
    for (std::size_t i = 0; i < N; ++i) out[i] = stem + std::to_string(i);
    return out;
}

// ---------------------------------------------------------------- the avatar's weapons

Template makeShot(const char* name, const char* tag, Color color, Vec2 size, float speed,
                  std::shared_ptr<AudioClip> sound, float volume) {
    // The collider is 0.06 taller than the core, which makes a thin shot easier to land. A shot of
    // 0.5 by 0.09 gets a box of 0.5 by 0.15 and a glow of 0.575 by 0.18, so the glow reaches
    // slightly beyond what hits.
    return described(
        kit::Node{.name = name,
                  .tag = tag,
                  .body = trigger(box({size.x, size.y + 0.06f})),
                  .children = {kit::Shape{.name = "Glow", .size = {size.x * 1.15f, size.y * 2},
                                          .color = withAlpha(color, 0.16f), .order = layer::kShot},
                               kit::Shape{.name = "Core", .size = size, .color = color, .order = layer::kShot + 1}}},
        [=](kit::Scope& s, SceneObject& root) {
            flies(root, speed);
            root.add<effect>();
            voice(s, root, sound, volume);
        });
}

// The hit radius of 0.16 lies between the core's 0.13 and the rim's 0.2. The bullet carries its
// own tag, not the one of the ordinary shots, so that collisions can tell the two apart.
Template makeBlackBullet(std::shared_ptr<AudioClip> sound) {
    return described(
        kit::Node{.name = "BlackBullet",
                  .tag = tags::kBlackBullet,
                  .body = trigger(disc(0.16f)),
                  .children = {kit::Shape{.name = "Rim", .kind = ShapeKind::Circle, .radius = 0.2f,
                                          .color = pal::kBlackBulletRim, .order = layer::kShot},
                               kit::Shape{.name = "Core", .kind = ShapeKind::Circle, .radius = 0.13f,
                                          .color = pal::kBlackBullet, .order = layer::kShot + 1}}},
        [=](kit::Scope& s, SceneObject& root) {
            flies(root, kBlackBulletSpeed);
            root.add<effect>();
            voice(s, root, sound, 0.35f);
        });
}

// Made as a child of the avatar: the beam starts just ahead of it and reaches past the
// right edge of the screen.
Template makeLaser(const char* name, Color core, Color glow, float height, std::shared_ptr<AudioClip> sound) {
    // The root's centre is at 0.4 + 7.5 = 7.9, so the box spans 0.4 to 15.4 ahead of the parent.
    // Changing the length moves the far end only, because the offset is derived from it.
    constexpr float kLength = 15;
    AnimClip c = anim::clip(1.4f, false);
    // The tracks scale the child shapes while the collider sits on the root, so the area that hits
    // has its full size from the start, even while the beam is still drawn thin or is already
    // closing.
    anim::scaleXY(c, "Beam", {{0, 0.2f}, {0.08f, 1.3f}, {0.2f, 1}, {1.1f, 1}, {1.4f, 0.05f}});
    c.tracks.push_back(anim::track("Glow", AnimProperty::ScaleY, {{0, 0.3f}, {0.1f, 1.4f}, {0.3f, 1}, {1.1f, 1}, {1.4f, 0}}));
    // The keys are multiples of the glow's own alpha, so one clip layout suits each beam colour: a
    // glow of 0.4 dips to 0.24 and comes back to 0.4.
    c.tracks.push_back(anim::track("Glow", AnimProperty::ColorA, {{0, glow.a}, {0.15f, glow.a * 0.6f}, {0.3f, glow.a}}));
    return described(
        kit::Node{.name = name,
                  .tag = tags::kLaser,
                  .at = {0.4f + kLength / 2, 0, 0},
                  .body = trigger(box({kLength, height})),
                  .animator = playsOnAppear(kit::share(std::move(c))),
                  .children = {kit::Shape{.name = "Glow", .size = {kLength, height * 2.4f}, .color = glow,
                                          .order = layer::kShot},
                               kit::Shape{.name = "Beam", .size = {kLength, height}, .color = core,
                                          .order = layer::kShot + 1}}},
        [=](kit::Scope& s, SceneObject& root) {
            root.add<effect>();
            voice(s, root, sound, 0.7f);
        });
}

// ---------------------------------------------------------------- effects

// The flash, ring and fire are the same for every explosion; the sparks fly out along
// spokes drawn afresh each time.
Template makeExplosion(const char* name, float size, std::shared_ptr<AudioClip> sound, float volume) {
    // size scales the shapes and the sparks' reach, while the clip's scale keys are relative and
    // stay the same. At size 2.2 the flash has a radius of 1.1 and still swells to 1.2 times that.
    AnimClip still = anim::clip(0.6f, false);
    anim::scaleXY(still, "Flash", {{0, 0.4f}, {0.12f, 1.2f}, {0.3f, 0.2f}});
    anim::fadeColor(still, "Flash", pal::kExplosionCore, withAlpha(pal::kExplosionCore, 0), 0.3f);
    anim::scaleXY(still, "Ring", {{0, 0.3f}, {0.5f, 2.6f}});
    anim::fadeColor(still, "Ring", pal::kExplosion, withAlpha(pal::kExplosion, 0), 0.5f);
    anim::scaleXY(still, "Fire", {{0, 0.5f}, {0.25f, 1.6f}, {0.6f, 1.9f}});
    anim::fadeColor(still, "Fire", withAlpha(pal::kExplosion, 0.85f), withAlpha(pal::kEnemyDark, 0), 0.6f);
    auto sparks = std::make_shared<const std::array<std::string, 8>>(numbered<8>("Spark"));
    // Each spark's track are its x, its y and its fade, after the still part's tracks.
    const std::size_t stillTracks = still.tracks.size();
    // stillTracks was read just before, so it is the index of Spark0's x track. The order x, y,
    // fade is what the index arithmetic at instantiation counts on; a track added or moved here
    // must be matched there. The zero end keys of x and y are only places to be filled in.
    for (const std::string& spark : *sparks) {
        still.tracks.push_back(anim::track(spark, AnimProperty::PosX, {{0, 0}, {0.5f, 0}}));
        still.tracks.push_back(anim::track(spark, AnimProperty::PosY, {{0, 0}, {0.5f, 0}}));
        still.tracks.push_back(anim::track(spark, AnimProperty::ColorA, {{0, 1}, {0.5f, 0}}));
    }
    // Each call of makeExplosion makes its own pool, so the small and the large explosion never
    // compete for clips. Whatever holds a copy of one template, bombs and enemies included, draws
    // from the same pool.
    auto clips = std::make_shared<FreshClips>(std::move(still), "play");
    return described(
        kit::Node{.name = name,
                  .children = {kit::Shape{.name = "Flash", .kind = ShapeKind::Circle, .radius = 0.5f * size,
                                          .color = pal::kExplosionCore, .order = layer::kEffect + 2},
                               kit::Shape{.name = "Ring", .kind = ShapeKind::Circle, .radius = 0.5f * size,
                                          .outline = true, .thickness = 0.08f * size, .color = pal::kExplosion,
                                          .order = layer::kEffect + 1},
                               kit::Shape{.name = "Fire", .kind = ShapeKind::Circle, .radius = 0.45f * size,
                                          .color = withAlpha(pal::kExplosion, 0.8f), .order = layer::kEffect}}},
        [=](kit::Scope& s, SceneObject& root) {
            root.add<effect>();
            // Both names refer to one slot: c is the clip to rewrite, parts is what the animator
            // will hold. No other take() on this pool comes between here and use(), which keeps
            // the slot from being handed out twice.
            auto [c, parts] = clips->take();
            Random& vr = s.engine().visualRandom();
            for (int i = 0; i < 8; ++i) {
                const std::string& spark = (*sparks)[static_cast<std::size_t>(i)];
                // Spokes are 45 degrees apart and stray by up to 15 either way, so neighbours keep
                // at least 15 between them: spark 1 ends at 60 at most, spark 2 begins at 75. The
                // sparks never bunch up, yet no two bursts look alike.
                const float a = (45.0f * static_cast<float>(i) + vr.range(-15.0f, 15.0f)) * kDegToRad;
                const float reach = size * vr.range(0.9f, 1.6f);
                // The spark's long side is turned along its flight. The shape takes degrees while
                // a is in radians, hence the conversion back.
                s.add(kit::Shape{.name = spark, .size = {0.14f * size, 0.05f * size}, .color = pal::kBombSpark,
                                 .order = layer::kEffect + 3, .rotation = a / kDegToRad},
                      root);
                // Three tracks for each spark: spark 3 has its x at stillTracks + 9, its y at + 10
                // and its fade at + 11. The fade is the same for all instances and is left alone.
                const std::size_t t = stillTracks + 3 * static_cast<std::size_t>(i);
                c.tracks[t].keys[1].value = std::cos(a) * reach;
                c.tracks[t + 1].keys[1].value = std::sin(a) * reach;
            }
            // Comes after the sparks exist and their end keys are written, so the animator starts
            // on this instance's spokes and not on those of the clip's last use. Holding the parts
            // also marks the slot as taken.
            root.add<Animator>().use(parts);
            voice(s, root, sound, volume);
        });
}

// Pieces of a destroyed enemy's hull, flung out and fading, each time in new directions.
Template makeDebris() {
    // Shared by the layout's tracks and by each instance's shapes, and captured by the returned
    // function, so the names are built once and outlive this call.
    auto pieces = std::make_shared<const std::array<std::string, 7>>(numbered<7>("Piece"));
    // Each piece's tracks are its x, its y, its turn and its fade.
    AnimClip layout = anim::clip(1.2f, false);
    // There are no still tracks here, so Piece0 begins at index 0. The y track has a middle key at
    // 0.6 that x lacks; it lets a piece fly out first and sink afterwards.
    for (const std::string& piece : *pieces) {
        layout.tracks.push_back(anim::track(piece, AnimProperty::PosX, {{0, 0}, {1.2f, 0}}));
        layout.tracks.push_back(anim::track(piece, AnimProperty::PosY, {{0, 0}, {0.6f, 0}, {1.2f, 0}}));
        layout.tracks.push_back(anim::track(piece, AnimProperty::Rotation, {{0, 0}, {1.2f, 0}}));
        layout.tracks.push_back(anim::track(piece, AnimProperty::ColorA, {{0, 1}, {0.8f, 0.9f}, {1.2f, 0}}));
    }
    auto clips = std::make_shared<FreshClips>(std::move(layout), "play");
    // The description is a bare root, because the pieces differ in size each time and are added
    // for each instance.
    return described(kit::Node{.name = "Debris"}, [pieces, clips](kit::Scope& s, SceneObject& root) {
        root.add<effect>();
        auto [c, parts] = clips->take();
        Random& vr = s.engine().visualRandom();
        for (int i = 0; i < 7; ++i) {
            const std::string& piece = (*pieces)[static_cast<std::size_t>(i)];
            const float size = vr.range(0.1f, 0.22f);
            // Odd pieces take the debris colour and even ones the dark hull colour, so seven
            // pieces give three and four.
            s.add(kit::Shape{.name = piece, .size = {size, size}, .color = i % 2 ? pal::kDebris : pal::kEnemyDark,
                             .order = layer::kEffect - 1},
                  root);
            // Drawn from the full circle with no spacing, unlike the sparks, so pieces may leave
            // in clumps.
            const float a = vr.range(0.0f, 360.0f) * kDegToRad;
            const float reach = vr.range(0.8f, 1.8f);
            const float dx = std::cos(a) * reach, dy = std::sin(a) * reach;
            // Four tracks for each piece: piece 2 has x, y, turn and fade at 8, 9, 10 and 11.
            const std::size_t t = 4 * static_cast<std::size_t>(i);
            // Debris gets no move behaviour, so the shift of 1.5 over the clip's 1.2 seconds
            // stands in for the drift to the left. With a reach of at most 1.8, a piece ends
            // between -3.3 and 0.3.
            c.tracks[t].keys[1].value = dx - 1.5f;
            c.tracks[t + 1].keys[1].value = dy;
            // The last key lies 0.6 below the middle one, so every piece sinks in the second half,
            // whatever its direction. Both keys must be set together, or one would keep a value
            // from an earlier instance.
            c.tracks[t + 1].keys[2].value = dy - 0.6f;
            c.tracks[t + 2].keys[1].value = vr.range(-540.0f, 540.0f);
        }
        root.add<Animator>().use(parts);
    });
}

// This motion does not vary, so one shared clip serves all instances and no pool is needed. The
// ring grows from a radius of 0.9 to 2.52 over the half second; the fill fades out by 0.3, leaving
// the ring to finish alone.
Template makeShieldBurst(std::shared_ptr<AudioClip> sound) {
    AnimClip c = anim::clip(0.5f, false);
    anim::scaleXY(c, "Ring", {{0, 1}, {0.5f, 2.8f}});
    anim::fadeColor(c, "Ring", pal::kBurst, withAlpha(pal::kBurst, 0), 0.5f);
    anim::scaleXY(c, "Fill", {{0, 1}, {0.3f, 2.2f}});
    anim::fadeColor(c, "Fill", withAlpha(pal::kShieldFill, 0.5f), withAlpha(pal::kShieldFill, 0), 0.3f);
    return described(
        kit::Node{.name = "ShieldBurst",
                  .animator = playsOnAppear(kit::share(std::move(c))),
                  .children = {kit::Shape{.name = "Ring", .kind = ShapeKind::Circle, .radius = 0.9f, .outline = true,
                                          .thickness = 0.08f, .color = pal::kBurst, .order = layer::kShield},
                               kit::Shape{.name = "Fill", .kind = ShapeKind::Circle, .radius = 0.9f,
                                          .color = pal::kShieldFill, .order = layer::kShield - 1}}},
        [=](kit::Scope& s, SceneObject& root) {
            root.add<effect>();
            voice(s, root, sound, 0.6f);
        });
}

Template makeWarning(std::shared_ptr<AudioClip> sound) {
    // The clip repeats, and its last key equals its first so that the loop has no jump; at 0.2
    // seconds a round the sign blinks five times a second. Only "Sign" is addressed, so the bar
    // and the dot stay steady and readable.
    AnimClip c = anim::clip(0.2f, true);
    c.tracks.push_back(anim::track("Sign", AnimProperty::ColorA, {{0, 1}, {0.1f, 0.25f}, {0.2f, 1}}));
    return described(
        kit::Node{.name = "Warning",
                  .animator = playsOnAppear(kit::share(std::move(c)), "blink"),
                  .children = {kit::Shape{.name = "Sign", .kind = ShapeKind::Polygon, .points = kit::ngon(3, 0.42f, 90),
                                          .color = pal::kWarning, .order = layer::kEffect},
                               kit::Shape{.name = "Bar", .size = {0.07f, 0.22f}, .color = pal::kBombCore,
                                          .order = layer::kEffect + 1, .at = {0, 0.03f, 0}},
                               kit::Shape{.name = "Dot", .size = {0.07f, 0.07f}, .color = pal::kBombCore,
                                          .order = layer::kEffect + 1, .at = {0, -0.14f, 0}}}},
        [=](kit::Scope& s, SceneObject& root) {
            root.add<effect>();
            voice(s, root, sound, 0.5f);
        });
}

// ---------------------------------------------------------------- hostile objects

// A round bomb with spikes and a blinking fuse; removed by the shield, by removers, by
// touching another bomb; lasers burn it.
Template makeBomb(const char* name, float radius, Color color, Template explosion) {
    // The fuse's alpha ends where it starts, at 1, so the repeated clip joins without a flicker.
    AnimClip c = anim::clip(0.5f, true);
    c.tracks.push_back(anim::track("Fuse", AnimProperty::ColorA, {{0, 1}, {0.25f, 0.2f}, {0.5f, 1}}));
    // Two squares, one turned by 45 degrees, form eight spikes. Their corners reach about 1.34
    // times the radius, while the collider has only 0.85 of it: for the 0.34 bomb that is 0.46
    // drawn against 0.29 that hits, so grazing a spike does not count.
    const Vec2 spike{radius * 1.9f, radius * 1.9f};
    return described(
        kit::Node{.name = name,
                  .tag = tags::kHostile,
                  .body = trigger(disc(radius * 0.85f)),
                  .animator = playsOnAppear(kit::share(std::move(c)), "fuse"),
                  .children = {kit::Shape{.name = "SpikeA", .size = spike, .color = withAlpha(color, 0.85f),
                                          .order = layer::kHostile},
                               kit::Shape{.name = "SpikeB", .size = spike, .color = withAlpha(color, 0.85f),
                                          .order = layer::kHostile, .rotation = 45},
                               kit::Shape{.name = "Shell", .kind = ShapeKind::Circle, .radius = radius, .color = color,
                                          .order = layer::kHostile + 1},
                               kit::Shape{.name = "Core", .kind = ShapeKind::Circle, .radius = radius * 0.45f,
                                          .color = pal::kBombCore, .order = layer::kHostile + 2},
                               kit::Shape{.name = "Fuse", .kind = ShapeKind::Circle, .radius = radius * 0.2f,
                                          .color = pal::kBombSpark, .order = layer::kHostile + 3,
                                          .at = {0, radius * 0.95f, 0}}}},
        [=](kit::Scope&, SceneObject& root) {
            destroyer& d = root.add<destroyer>();
            d.destructor = destroyers::kBomb;
            d.SetHP = true;
            d.HP = 0.5f;
            // A copy of the template, captured when the bomb's own template was made. The
            // explosion must therefore exist by then; assigning it later would not reach bombs
            // already described.
            d.dedEffect = explosion;
            scrolls(root);
            root.add<rotator>();
        });
}

// A hexagonal drone with hit points and a bar; shots wear it down, it explodes, leaves
// debris and pays "killed_score".
Template makeEnemy(const char* name, float size, bool ownHp, float hp, Color hull, Template explosion, Template debris,
                   std::shared_ptr<AudioClip> hit) {
    // The flash runs from the hurt colour back to this enemy's hull colour and from scale 1.15 to
    // 1, so the clip leaves the hull as it was described. The clip is made per template because
    // each has its own hull colour.
    AnimClip hurt = anim::clip(0.14f, false);
    anim::fadeColor(hurt, "Hull", pal::kHurt, hull, 0.14f);
    anim::scaleXY(hurt, "Hull", {{0, 1.15f}, {0.14f, 1}});
    // The hit sound is the enemy's own voice; a clip shared by every enemy finds it.
    if (hit)
        hurt.events.push_back({0, nullptr, [](Animator& a) {
                                   // Starts from the animator that is playing, so the one shared
                                   // clip sounds the enemy that was hit. An object without a
                                   // source is passed over.
                                   if (AudioSource* v = a.object().get<AudioSource>()) v->play();
                               }});
    // Sizes are all fractions of size, so both enemies keep their proportions. At 0.85 the
    // collider is a square of 0.765 and the bar sits 0.612 above the centre, outside the collider.
    return described(
        kit::Node{.name = name,
                  .tag = tags::kHostile,
                  .body = trigger(box({size * 0.9f, size * 0.9f})),
                  .children = {kit::Shape{.name = "Hull", .kind = ShapeKind::Polygon, .points = kit::ngon(6, size * 0.55f),
                                          .color = hull, .order = layer::kHostile},
                               kit::Shape{.name = "Inner", .kind = ShapeKind::Polygon,
                                          .points = kit::ngon(6, size * 0.36f, 30), .color = pal::kEnemyDark,
                                          .order = layer::kHostile + 1},
                               kit::Shape{.name = "Eye", .kind = ShapeKind::Circle, .radius = size * 0.14f,
                                          .color = pal::kEnemyEye, .order = layer::kHostile + 2,
                                          .at = {-size * 0.08f, 0, 0}},
                               kit::Shape{.name = "BarBack", .size = {size * 0.9f, 0.1f}, .color = pal::kBarBack,
                                          .order = layer::kBar, .at = {0, size * 0.72f, 0}},
                               kit::Shape{.name = "BarFill", .size = {size * 0.9f, 0.07f}, .color = pal::kBar,
                                          .order = layer::kBar + 1, .at = {0, size * 0.72f, 0}}}},
        [=, hurtAnimator = kit::Animator{.states = {{anims::kHurt, kit::share(std::move(hurt))}}}](kit::Scope& s,
                                                                                              SceneObject& root) {
            scrolls(root);
            root.add<fake_cubes>().AfterDeath = debris;
            // The bar's scale is driven through this image handle; the shape beside it draws.
            Image& bar = s.at("BarFill", &root).add<Image>();
            bar.color = pal::kClear;
            bar.raycastTarget = false;
            // Without a clip there is no source, and the hurt clip then has no sound event either.
            // The source does not play on awake; the event starts it.
            if (hit) {
                s.add(kit::Audio{.clip = hit, .volume = 0.45f}, root);
                root.add<SoundScript>().mix = 0.45f;
            }
            Animator& a = s.add(hurtAnimator, root);
            // The order matters for the links below: the animator and the bar's image must exist
            // before the destroyer is given their addresses. Both belong to this enemy's own tree
            // and must not be removed while the destroyer may still use them.
            destroyer& d = root.add<destroyer>();
            d.destructor = destroyers::kEnemy;
            // ownHp tells whether hp is the enemy's own figure. The ordinary enemy passes false
            // with 0, the heavy one true with kHeavyHp.
            d.SetHP = ownHp;
            d.HP = hp;
            d.dedEffect = explosion;
            d.animator = &a;
            d.ProgressBar = &bar;
        });
}

// A zone across the corridor: crossing it marks the avatar's place and sends a bomb at its
// height from behind.
Template makeHazard(Template warning, Template dynamicBomb) {
    // Opacity swings between 0.1 and 0.2 and returns to its start, so the zone stays faint enough
    // to see through and the loop joins smoothly.
    AnimClip c = anim::clip(0.8f, true);
    c.tracks.push_back(anim::track("Zone", AnimProperty::ColorA, {{0, 0.1f}, {0.4f, 0.2f}, {0.8f, 0.1f}}));
    kit::Node root{.name = "Hazard",
                   .tag = tags::kHazard,
                   .body = trigger(box({1.0f, corridor::kHeight})),
                   .animator = playsOnAppear(kit::share(std::move(c)), "pulse"),
                   .children = {kit::Shape{.name = "Zone", .size = {1.0f, corridor::kHeight}, .color = pal::kHazard,
                                           .order = layer::kHazard},
                                kit::Shape{.name = "EdgeL", .size = {0.04f, corridor::kHeight},
                                           .color = pal::kHazardEdge, .order = layer::kHazard + 1, .at = {-0.5f, 0, 0}},
                                kit::Shape{.name = "EdgeR", .size = {0.04f, corridor::kHeight},
                                           .color = pal::kHazardEdge, .order = layer::kHazard + 1, .at = {0.5f, 0, 0}}}};
    // Six chevrons at y = -3.0, -1.8, -0.6, 0.6, 1.8 and 3.0, even about the middle. The numbers
    // do not follow corridor::kHeight, so a change of the corridor's height calls for new ones
    // here. They are appended before the root is moved into its description, which is constant
    // afterwards.
    for (int i = 0; i < 6; ++i)
        root.children.push_back(kit::Shape{.name = "Chevron" + std::to_string(i),
                                           .kind = ShapeKind::Polygon,
                                           .points = {{0.2f, 0}, {-0.15f, 0.25f}, {-0.15f, -0.25f}},
                                           .color = withAlpha(pal::kHazardEdge, 0.35f),
                                           .order = layer::kHazard + 1,
                                           .at = {0, -3.0f + 1.2f * static_cast<float>(i), 0}});
    // The collider on the root spans the corridor's full height, so the zone cannot be passed
    // above or below. The warning and the bomb are captured as copies and handed to each zone,
    // which spawns them itself.
    return described(std::move(root), [=](kit::Scope&, SceneObject& o) {
        scrolls(o);
        destroyer& d = o.add<destroyer>();
        d.destructor = destroyers::kHazard;
        d.SetHP = true;
        d.HP = kEndless;
        dinamic& z = o.add<dinamic>();
        z.waring = warning;
        z.dinamicbomb = dynamicBomb;
    });
}

// Sent by a hazard from behind the avatar; it runs on its own speed and removes itself.
Template makeDynamicBomb() {
    // The trail reaches from -1.5 to -0.1, behind the shell, because the bomb flies toward
    // positive x. It is tagged hostile but gets no destroyer, so unlike makeBomb's objects it has
    // no hit points or explosion set here.
    return described(
        kit::Node{.name = "DynamicBomb",
                  .tag = tags::kHostile,
                  .body = trigger(disc(0.26f)),
                  .children = {kit::Shape{.name = "Trail", .size = {1.4f, 0.16f}, .color = withAlpha(pal::kWarning, 0.35f),
                                          .order = layer::kHostile, .at = {-0.8f, 0, 0}},
                               kit::Shape{.name = "Shell", .kind = ShapeKind::Circle, .radius = 0.3f,
                                          .color = pal::kWarning, .order = layer::kHostile + 1},
                               kit::Shape{.name = "Core", .kind = ShapeKind::Circle, .radius = 0.13f,
                                          .color = pal::kBombCore, .order = layer::kHostile + 2}}},
        [](kit::Scope&, SceneObject& root) {
            flies(root, kDynamicBombSpeed);
            root.add<effect>();
        });
}

// The file of the arc: a gray cube. Lasers leave it; removers take it.
Template makeGrayCube() {
    // The collider matches the face exactly, and since the rotator sits on the root, it turns the
    // inset and the shine along with the face.
    return described(
        kit::Node{.name = "GrayCube",
                  .tag = tags::kGray,
                  .body = trigger(box({0.6f, 0.6f})),
                  .children = {kit::Shape{.name = "Face", .size = {0.6f, 0.6f}, .color = pal::kGray,
                                          .order = layer::kHostile},
                               kit::Shape{.name = "Inset", .size = {0.36f, 0.36f}, .color = pal::kGrayDark,
                                          .order = layer::kHostile + 1},
                               kit::Shape{.name = "Shine", .size = {0.12f, 0.12f}, .color = pal::kText,
                                          .order = layer::kHostile + 2, .at = {-0.09f, 0.09f, 0}}}},
        [](kit::Scope&, SceneObject& root) {
            scrolls(root);
            rotator& r = root.add<rotator>();
            r.Manual = true;
            r.rotater = 40;
            destroyer& d = root.add<destroyer>();
            d.destructor = destroyers::kGray;
            d.SetHP = true;
            // Hit points far beyond what a beam can take off in play; the destructor kind set
            // above is what tells the cube from bombs and enemies.
            d.HP = kEndless;
        });
}

// A hostile beam along the middle of the corridor, faster than the scroll; it burns the
// bombs it overtakes and only removers take it.
Template makeSuperLazer(std::shared_ptr<AudioClip> sound) {
    // The box is 0.24 high against a drawn beam of 0.2, while the glow of 0.7 is for show and does
    // not hit. Only the glow pulses, so the picture of the dangerous part keeps its size.
    constexpr float kLength = 5;
    AnimClip c = anim::clip(0.3f, true);
    c.tracks.push_back(anim::track("Glow", AnimProperty::ScaleY, {{0, 1}, {0.15f, 1.35f}, {0.3f, 1}}));
    return described(
        kit::Node{.name = "SuperLazer",
                  .tag = tags::kHostile,
                  .body = trigger(box({kLength, 0.24f})),
                  .animator = playsOnAppear(kit::share(std::move(c)), "hum"),
                  .children = {kit::Shape{.name = "Glow", .size = {kLength + 0.4f, 0.7f}, .color = pal::kHostileLaserGlow,
                                          .order = layer::kHostile},
                               kit::Shape{.name = "Beam", .size = {kLength, 0.2f}, .color = pal::kHostileLaser,
                                          .order = layer::kHostile + 1},
                               kit::Shape{.name = "Heart", .size = {kLength, 0.06f}, .color = pal::kExplosionCore,
                                          .order = layer::kHostile + 2}}},
        [=](kit::Scope& s, SceneObject& root) {
            flies(root, kSuperLazerSpeed);
            destroyer& d = root.add<destroyer>();
            // The object's tag is the hostile one, not the tag of the avatar's lasers; the
            // destructor kind is what marks it as a beam.
            d.destructor = destroyers::kLaser;
            d.SetHP = true;
            d.HP = kEndless;
            voice(s, root, sound, 0.6f);
        });
}

}  // namespace

// s must not be null, though a null clip inside it merely leaves its template silent. The
// templates keep the single clips they use and not s itself, so the clips live on with the
// templates after the struct is gone.
RunTemplates makeRunTemplates(std::shared_ptr<const RunSounds> s) {
    RunTemplates t;
    t.shot = makeShot("Shot", tags::kShot, pal::kShot, {0.5f, 0.09f}, kShotSpeed, s->shot, 0.25f);
    t.gunShot = makeShot("GunShot", tags::kShot, pal::kGunShot, {0.32f, 0.07f}, kGunShotSpeed, s->gunShot, 0.15f);
    t.blackBullet = makeBlackBullet(s->gunShot);
    t.laser = makeLaser("Lazer", pal::kLaser, pal::kLaserGlow, 0.22f, s->laser);
    t.sunrise = makeLaser("Sunrise", pal::kSunrise, withAlpha(pal::kSunrise, 0.4f), 0.5f, s->laser);

    // These come before the hostile objects because bombs, enemies and the hazard copy them on
    // being made; moved below, they would be copied while still empty.
    t.explosion = makeExplosion("Explosion", 1, s->explosion, 0.6f);
    t.bigExplosion = makeExplosion("AvatarExplosion", 2.2f, s->bigExplosion, 0.9f);
    t.debris = makeDebris();
    t.shieldBurst = makeShieldBurst(s->burst);
    t.warning = makeWarning(s->warning);

    t.bomb = makeBomb("Bomb", 0.34f, pal::kBomb, t.explosion);
    t.mine = makeBomb("Mine", 0.6f, pal::kMine, t.explosion);
    t.enemy = makeEnemy("Enemy", 0.85f, false, 0, pal::kEnemy, t.explosion, t.debris, s->hit);
    // Shares the explosion, the debris and the hit sound with the ordinary enemy, and with them
    // the pools of clips; only size, colour and hit points differ.
    t.heavyEnemy = makeEnemy("HeavyEnemy", 1.2f, true, kHeavyHp, pal::kEnemyHeavy, t.explosion, t.debris, s->hit);
    t.dynamicBomb = makeDynamicBomb();
    // Needs both the warning and the dynamic bomb, so it has to stay below the lines that make
    // them.
    t.hazard = makeHazard(t.warning, t.dynamicBomb);
    t.grayCube = makeGrayCube();
    t.superLazer = makeSuperLazer(s->warning);
    return t;
}

}  // namespace af
