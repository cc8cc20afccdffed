#include "scenes/run_templates.h"

#include <cmath>
#include <string>

#include "platform/audio/audio.h"
#include "terminal/settings.h"
#include "platform/core/random.h"
#include "run/destroyer.h"
#include "run/dinamic.h"
#include "run/effect.h"
#include "run/move.h"
#include "scenes/anim_kit.h"
#include "scenes/kit_old.h"
#include "scenes/palette.h"
#include "shell/rotator.h"

namespace af {

namespace {

using namespace oldkit;
namespace pal = palette;

constexpr float kShotSpeed = 14;
constexpr float kGunShotSpeed = 12;
constexpr float kBlackBulletSpeed = 11;
constexpr float kDynamicBombSpeed = 18;
constexpr float kSuperLazerSpeed = -10;
constexpr float kCorridorHeight = 7.2f;
constexpr float kEndless = 1e6f;  // hit points of things that lasers must not remove

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

void voice(SceneObject& o, const std::shared_ptr<AudioClip>& clip, float volume) {
    if (!clip) return;
    AudioSource& s = o.add<AudioSource>();
    s.clip = clip;
    s.volume = volume;
    s.playOnAwake = true;
    o.add<SoundScript>().mix = volume;  // the player's sound volume scales the mix
}

move& scrolls(SceneObject& o) {
    move& m = o.add<move>();
    m.GlobalSpeed = true;
    return m;
}

move& flies(SceneObject& o, float speed) {
    move& m = o.add<move>();
    m.speed = speed;
    return m;
}

// A state entered when the object is first drawn.
Animator& playsOnAppear(SceneObject& o, AnimClip c, const char* state = "play") {
    Animator& a = o.add<Animator>();
    a.addState(state, std::move(c));
    a.setDefaultState(state);
    return a;
}

// ---------------------------------------------------------------- the avatar's weapons

Template makeShot(const char* name, const char* tag, Color color, Vec2 size, float speed,
                  std::shared_ptr<AudioClip> sound, float volume) {
    return [=](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, name);
        root.setTag(tag);
        kinematic(root);
        triggerBox(root, {size.x, size.y + 0.06f});
        flies(root, speed);
        root.add<effect>();
        rect(e, root, "Glow", {size.x * 1.15f, size.y * 2}, withAlpha(color, 0.16f), layer::kShot);
        rect(e, root, "Core", size, color, layer::kShot + 1);
        voice(root, sound, volume);
        return root;
    };
}

Template makeBlackBullet(std::shared_ptr<AudioClip> sound) {
    return [=](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, "BlackBullet");
        root.setTag("blackBullet");
        kinematic(root);
        triggerCircle(root, 0.16f);
        flies(root, kBlackBulletSpeed);
        root.add<effect>();
        circle(e, root, "Rim", 0.2f, pal::kBlackBulletRim, layer::kShot);
        circle(e, root, "Core", 0.13f, pal::kBlackBullet, layer::kShot + 1);
        voice(root, sound, 0.35f);
        return root;
    };
}

// Made as a child of the avatar: the beam starts just ahead of it and reaches past the
// right edge of the screen.
Template makeLaser(const char* name, Color core, Color glow, float height, std::shared_ptr<AudioClip> sound) {
    return [=](Engine& e) -> SceneObject& {
        constexpr float kLength = 15;
        SceneObject& root = node(e, name, nullptr, {0.4f + kLength / 2, 0, 0});
        root.setTag("ziku_lazer");
        kinematic(root);
        triggerBox(root, {kLength, height});
        root.add<effect>();
        rect(e, root, "Glow", {kLength, height * 2.4f}, glow, layer::kShot);
        rect(e, root, "Beam", {kLength, height}, core, layer::kShot + 1);
        AnimClip c = anim::clip(1.4f, false);
        anim::scaleXY(c, "Beam", {{0, 0.2f}, {0.08f, 1.3f}, {0.2f, 1}, {1.1f, 1}, {1.4f, 0.05f}});
        c.tracks.push_back(anim::track("Glow", AnimProperty::ScaleY, {{0, 0.3f}, {0.1f, 1.4f}, {0.3f, 1}, {1.1f, 1}, {1.4f, 0}}));
        c.tracks.push_back(anim::track("Glow", AnimProperty::ColorA, {{0, glow.a}, {0.15f, glow.a * 0.6f}, {0.3f, glow.a}}));
        playsOnAppear(root, std::move(c));
        voice(root, sound, 0.7f);
        return root;
    };
}

// ---------------------------------------------------------------- effects

Template makeExplosion(const char* name, float size, std::shared_ptr<AudioClip> sound, float volume) {
    return [=](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, name);
        root.add<effect>();
        circle(e, root, "Flash", 0.5f * size, pal::kExplosionCore, layer::kEffect + 2);
        ring(e, root, "Ring", 0.5f * size, 0.08f * size, pal::kExplosion, layer::kEffect + 1);
        circle(e, root, "Fire", 0.45f * size, withAlpha(pal::kExplosion, 0.8f), layer::kEffect);
        AnimClip c = anim::clip(0.6f, false);
        anim::scaleXY(c, "Flash", {{0, 0.4f}, {0.12f, 1.2f}, {0.3f, 0.2f}});
        anim::fadeColor(c, "Flash", pal::kExplosionCore, withAlpha(pal::kExplosionCore, 0), 0.3f);
        anim::scaleXY(c, "Ring", {{0, 0.3f}, {0.5f, 2.6f}});
        anim::fadeColor(c, "Ring", pal::kExplosion, withAlpha(pal::kExplosion, 0), 0.5f);
        anim::scaleXY(c, "Fire", {{0, 0.5f}, {0.25f, 1.6f}, {0.6f, 1.9f}});
        anim::fadeColor(c, "Fire", withAlpha(pal::kExplosion, 0.85f), withAlpha(pal::kEnemyDark, 0), 0.6f);
        // Sparks fly out along fixed spokes, each a little longer than the last.
        Random& vr = e.visualRandom();
        for (int i = 0; i < 8; ++i) {
            const std::string spark = "Spark" + std::to_string(i);
            const float a = (45.0f * static_cast<float>(i) + vr.range(-15.0f, 15.0f)) * kDegToRad;
            const float reach = size * vr.range(0.9f, 1.6f);
            rect(e, root, spark, {0.14f * size, 0.05f * size}, pal::kBombSpark, layer::kEffect + 3)
                .object()
                .setLocalRotation(a / kDegToRad);
            c.tracks.push_back(anim::track(spark, AnimProperty::PosX, {{0, 0}, {0.5f, std::cos(a) * reach}}));
            c.tracks.push_back(anim::track(spark, AnimProperty::PosY, {{0, 0}, {0.5f, std::sin(a) * reach}}));
            c.tracks.push_back(anim::track(spark, AnimProperty::ColorA, {{0, 1}, {0.5f, 0}}));
        }
        playsOnAppear(root, std::move(c));
        voice(root, sound, volume);
        return root;
    };
}

// Pieces of a destroyed enemy's hull, flung out and fading.
Template makeDebris() {
    return [](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, "Debris");
        root.add<effect>();
        AnimClip c = anim::clip(1.2f, false);
        Random& vr = e.visualRandom();
        for (int i = 0; i < 7; ++i) {
            const std::string piece = "Piece" + std::to_string(i);
            const float s = vr.range(0.1f, 0.22f);
            rect(e, root, piece, {s, s}, i % 2 ? pal::kDebris : pal::kEnemyDark, layer::kEffect - 1);
            const float a = vr.range(0.0f, 360.0f) * kDegToRad;
            const float reach = vr.range(0.8f, 1.8f);
            const float dx = std::cos(a) * reach, dy = std::sin(a) * reach;
            c.tracks.push_back(anim::track(piece, AnimProperty::PosX, {{0, 0}, {1.2f, dx - 1.5f}}));
            c.tracks.push_back(anim::track(piece, AnimProperty::PosY, {{0, 0}, {0.6f, dy}, {1.2f, dy - 0.6f}}));
            c.tracks.push_back(anim::track(piece, AnimProperty::Rotation, {{0, 0}, {1.2f, vr.range(-540.0f, 540.0f)}}));
            c.tracks.push_back(anim::track(piece, AnimProperty::ColorA, {{0, 1}, {0.8f, 0.9f}, {1.2f, 0}}));
        }
        playsOnAppear(root, std::move(c));
        return root;
    };
}

Template makeShieldBurst(std::shared_ptr<AudioClip> sound) {
    return [=](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, "ShieldBurst");
        root.add<effect>();
        ring(e, root, "Ring", 0.9f, 0.08f, pal::kBurst, layer::kShield);
        circle(e, root, "Fill", 0.9f, pal::kShieldFill, layer::kShield - 1);
        AnimClip c = anim::clip(0.5f, false);
        anim::scaleXY(c, "Ring", {{0, 1}, {0.5f, 2.8f}});
        anim::fadeColor(c, "Ring", pal::kBurst, withAlpha(pal::kBurst, 0), 0.5f);
        anim::scaleXY(c, "Fill", {{0, 1}, {0.3f, 2.2f}});
        anim::fadeColor(c, "Fill", withAlpha(pal::kShieldFill, 0.5f), withAlpha(pal::kShieldFill, 0), 0.3f);
        playsOnAppear(root, std::move(c));
        voice(root, sound, 0.6f);
        return root;
    };
}

Template makeWarning(std::shared_ptr<AudioClip> sound) {
    return [=](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, "Warning");
        root.add<effect>();
        polygon(e, root, "Sign", ngon(3, 0.42f, 90), pal::kWarning, layer::kEffect);
        rect(e, root, "Bar", {0.07f, 0.22f}, pal::kBombCore, layer::kEffect + 1, {0, 0.03f, 0});
        rect(e, root, "Dot", {0.07f, 0.07f}, pal::kBombCore, layer::kEffect + 1, {0, -0.14f, 0});
        AnimClip c = anim::clip(0.2f, true);
        c.tracks.push_back(anim::track("Sign", AnimProperty::ColorA, {{0, 1}, {0.1f, 0.25f}, {0.2f, 1}}));
        playsOnAppear(root, std::move(c), "blink");
        voice(root, sound, 0.5f);
        return root;
    };
}

// ---------------------------------------------------------------- hostile objects

// A round bomb with spikes and a blinking fuse; removed by the shield, by removers, by
// touching another bomb; lasers burn it.
Template makeBomb(const char* name, float radius, Color color, Template explosion) {
    return [=](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, name);
        root.setTag("boom");
        kinematic(root);
        triggerCircle(root, radius * 0.85f);
        destroyer& d = root.add<destroyer>();
        d.destructor = "boom";
        d.SetHP = true;
        d.HP = 0.5f;
        d.dedEffect = explosion;
        scrolls(root);
        root.add<rotator>();
        rect(e, root, "SpikeA", {radius * 1.9f, radius * 1.9f}, withAlpha(color, 0.85f), layer::kHostile);
        rect(e, root, "SpikeB", {radius * 1.9f, radius * 1.9f}, withAlpha(color, 0.85f), layer::kHostile)
            .object()
            .setLocalRotation(45);
        circle(e, root, "Shell", radius, color, layer::kHostile + 1);
        circle(e, root, "Core", radius * 0.45f, pal::kBombCore, layer::kHostile + 2);
        circle(e, root, "Fuse", radius * 0.2f, pal::kBombSpark, layer::kHostile + 3, {0, radius * 0.95f, 0});
        AnimClip c = anim::clip(0.5f, true);
        c.tracks.push_back(anim::track("Fuse", AnimProperty::ColorA, {{0, 1}, {0.25f, 0.2f}, {0.5f, 1}}));
        playsOnAppear(root, std::move(c), "fuse");
        return root;
    };
}

// A hexagonal drone with hit points and a bar; shots wear it down, it explodes, leaves
// debris and pays "killed_score".
Template makeEnemy(const char* name, float size, bool ownHp, float hp, Color hull, Template explosion, Template debris,
                   std::shared_ptr<AudioClip> hit) {
    return [=](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, name);
        root.setTag("boom");
        kinematic(root);
        triggerBox(root, {size * 0.9f, size * 0.9f});
        scrolls(root);
        root.add<fake_cubes>().AfterDeath = debris;

        polygon(e, root, "Hull", ngon(6, size * 0.55f), hull, layer::kHostile);
        polygon(e, root, "Inner", ngon(6, size * 0.36f, 30), pal::kEnemyDark, layer::kHostile + 1);
        circle(e, root, "Eye", size * 0.14f, pal::kEnemyEye, layer::kHostile + 2, {-size * 0.08f, 0, 0});
        rect(e, root, "BarBack", {size * 0.9f, 0.1f}, pal::kBarBack, layer::kBar, {0, size * 0.72f, 0});
        Shape& fill = rect(e, root, "BarFill", {size * 0.9f, 0.07f}, pal::kBar, layer::kBar + 1, {0, size * 0.72f, 0});
        // The bar's scale is driven through this image handle; the shape beside it draws.
        Image& bar = fill.object().add<Image>();
        bar.color = pal::kClear;
        bar.raycastTarget = false;

        AudioSource* hitVoice = nullptr;
        if (hit) {
            hitVoice = &root.add<AudioSource>();
            hitVoice->clip = hit;
            hitVoice->volume = 0.45f;
            root.add<SoundScript>().mix = 0.45f;
        }
        Animator& a = root.add<Animator>();
        AnimClip hurt = anim::clip(0.14f, false);
        anim::fadeColor(hurt, "Hull", pal::kHurt, hull, 0.14f);
        anim::scaleXY(hurt, "Hull", {{0, 1.15f}, {0.14f, 1}});
        if (hitVoice) {
            Ref<AudioSource> v(hitVoice);
            hurt.events.push_back({0, [v] {
                                       if (AudioSource* s = v.get()) s->play();
                                   }});
        }
        a.addState("hurt", std::move(hurt));

        destroyer& d = root.add<destroyer>();
        d.destructor = "destroyer";
        d.SetHP = ownHp;
        d.HP = hp;
        d.dedEffect = explosion;
        d.animator = &a;
        d.ProgressBar = &bar;
        return root;
    };
}

// A zone across the corridor: crossing it marks the avatar's place and sends a bomb at its
// height from behind.
Template makeHazard(Template warning, Template dynamicBomb) {
    return [=](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, "Hazard");
        root.setTag("hazard");
        kinematic(root);
        triggerBox(root, {1.0f, kCorridorHeight});
        scrolls(root);
        destroyer& d = root.add<destroyer>();
        d.destructor = "hazard";
        d.SetHP = true;
        d.HP = kEndless;
        dinamic& z = root.add<dinamic>();
        z.waring = warning;
        z.dinamicbomb = dynamicBomb;
        rect(e, root, "Zone", {1.0f, kCorridorHeight}, pal::kHazard, layer::kHazard);
        rect(e, root, "EdgeL", {0.04f, kCorridorHeight}, pal::kHazardEdge, layer::kHazard + 1, {-0.5f, 0, 0});
        rect(e, root, "EdgeR", {0.04f, kCorridorHeight}, pal::kHazardEdge, layer::kHazard + 1, {0.5f, 0, 0});
        for (int i = 0; i < 6; ++i) {
            const float y = -3.0f + 1.2f * static_cast<float>(i);
            polygon(e, root, "Chevron" + std::to_string(i), {{0.2f, 0}, {-0.15f, 0.25f}, {-0.15f, -0.25f}},
                    withAlpha(pal::kHazardEdge, 0.35f), layer::kHazard + 1, {0, y, 0});
        }
        AnimClip c = anim::clip(0.8f, true);
        c.tracks.push_back(anim::track("Zone", AnimProperty::ColorA, {{0, 0.1f}, {0.4f, 0.2f}, {0.8f, 0.1f}}));
        playsOnAppear(root, std::move(c), "pulse");
        return root;
    };
}

// Sent by a hazard from behind the avatar; it runs on its own speed and removes itself.
Template makeDynamicBomb() {
    return [](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, "DynamicBomb");
        root.setTag("boom");
        kinematic(root);
        triggerCircle(root, 0.26f);
        flies(root, kDynamicBombSpeed);
        root.add<effect>();
        rect(e, root, "Trail", {1.4f, 0.16f}, withAlpha(pal::kWarning, 0.35f), layer::kHostile, {-0.8f, 0, 0});
        circle(e, root, "Shell", 0.3f, pal::kWarning, layer::kHostile + 1);
        circle(e, root, "Core", 0.13f, pal::kBombCore, layer::kHostile + 2);
        return root;
    };
}

// The file of the arc: a gray cube. Lasers leave it; removers take it.
Template makeGrayCube() {
    return [](Engine& e) -> SceneObject& {
        SceneObject& root = node(e, "GrayCube");
        root.setTag("gray");
        kinematic(root);
        triggerBox(root, {0.6f, 0.6f});
        scrolls(root);
        rotator& r = root.add<rotator>();
        r.Manual = true;
        r.rotater = 40;
        destroyer& d = root.add<destroyer>();
        d.destructor = "gray";
        d.SetHP = true;
        d.HP = kEndless;
        rect(e, root, "Face", {0.6f, 0.6f}, pal::kGray, layer::kHostile);
        rect(e, root, "Inset", {0.36f, 0.36f}, pal::kGrayDark, layer::kHostile + 1);
        rect(e, root, "Shine", {0.12f, 0.12f}, pal::kText, layer::kHostile + 2, {-0.09f, 0.09f, 0});
        return root;
    };
}

// A hostile beam along the middle of the corridor, faster than the scroll; it burns the
// bombs it overtakes and only removers take it.
Template makeSuperLazer(std::shared_ptr<AudioClip> sound) {
    return [=](Engine& e) -> SceneObject& {
        constexpr float kLength = 5;
        SceneObject& root = node(e, "SuperLazer");
        root.setTag("boom");
        kinematic(root);
        triggerBox(root, {kLength, 0.24f});
        flies(root, kSuperLazerSpeed);
        destroyer& d = root.add<destroyer>();
        d.destructor = "laser";
        d.SetHP = true;
        d.HP = kEndless;
        rect(e, root, "Glow", {kLength + 0.4f, 0.7f}, pal::kHostileLaserGlow, layer::kHostile);
        rect(e, root, "Beam", {kLength, 0.2f}, pal::kHostileLaser, layer::kHostile + 1);
        rect(e, root, "Heart", {kLength, 0.06f}, pal::kExplosionCore, layer::kHostile + 2);
        AnimClip c = anim::clip(0.3f, true);
        c.tracks.push_back(anim::track("Glow", AnimProperty::ScaleY, {{0, 1}, {0.15f, 1.35f}, {0.3f, 1}}));
        playsOnAppear(root, std::move(c), "hum");
        voice(root, sound, 0.6f);
        return root;
    };
}

}  // namespace

RunTemplates makeRunTemplates(std::shared_ptr<const RunSounds> s) {
    RunTemplates t;
    t.shot = makeShot("Shot", "ziku_shot", pal::kShot, {0.5f, 0.09f}, kShotSpeed, s->shot, 0.25f);
    t.gunShot = makeShot("GunShot", "ziku_shot", pal::kGunShot, {0.32f, 0.07f}, kGunShotSpeed, s->gunShot, 0.15f);
    t.blackBullet = makeBlackBullet(s->gunShot);
    t.laser = makeLaser("Lazer", pal::kLaser, pal::kLaserGlow, 0.22f, s->laser);
    t.sunrise = makeLaser("Sunrise", pal::kSunrise, withAlpha(pal::kSunrise, 0.4f), 0.5f, s->laser);

    t.explosion = makeExplosion("Explosion", 1, s->explosion, 0.6f);
    t.bigExplosion = makeExplosion("AvatarExplosion", 2.2f, s->bigExplosion, 0.9f);
    t.debris = makeDebris();
    t.shieldBurst = makeShieldBurst(s->burst);
    t.warning = makeWarning(s->warning);

    t.bomb = makeBomb("Bomb", 0.34f, pal::kBomb, t.explosion);
    t.mine = makeBomb("Mine", 0.6f, pal::kMine, t.explosion);
    t.enemy = makeEnemy("Enemy", 0.85f, false, 0, pal::kEnemy, t.explosion, t.debris, s->hit);
    t.heavyEnemy = makeEnemy("HeavyEnemy", 1.2f, true, 0.8f, pal::kEnemyHeavy, t.explosion, t.debris, s->hit);
    t.dynamicBomb = makeDynamicBomb();
    t.hazard = makeHazard(t.warning, t.dynamicBomb);
    t.grayCube = makeGrayCube();
    t.superLazer = makeSuperLazer(s->warning);
    return t;
}

}  // namespace af
