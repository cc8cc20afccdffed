/*
 * Adds the boss to a run scene that is already built: a screen with a face, a health bar and three
 * guns, plus the fight component that directs them. Damage is kept by the `destroyer` on the TV,
 * which also holds the bar and the "hurt" animator. The fight sits on a separate object and is
 * given the TV, the run's spawner and the guns, and the run's start cue is given the fight. The
 * guns fire bullets from a template that is made once and shared.
 */
#include "scenes/boss.h"

#include <memory>

#include "loadout/music.h"
#include "run/enemy.h"
#include "run/explosion.h"
#include "run/spawner.h"
#include "run/gun.h"
#include "run/scroll_motion.h"
#include "scenes/anim_kit.h"
#include "scenes/run_scene.h"
#include "scenes/kit.h"
#include "scenes/palette.h"
#include "state/tags.h"

namespace af {

namespace {

namespace pal = palette;

constexpr float kBossX = 6.4f;
constexpr Vec2 kBossSize{1.8f, 5.6f};
// Lasts into the fight's last phase (100 s) against a player who stays alive and keeps
// shooting, and still goes down within the fight's 150 seconds.
constexpr float kBossHp = 11;
// Negative because the bullets fly left: the boss stands at x = 6.4 and its guns are on its left
// side.
constexpr float kBulletSpeed = -7;
constexpr float kGunRate = 1.4f;
constexpr Color kScreen{0.1f, 0.02f, 0.06f, 1};
constexpr Color kFrame{1.0f, 0.15f, 0.3f, 1};
constexpr Color kFace{1.0f, 0.3f, 0.45f, 1};

// Returns a factory for bullets. The description is built once and held by a shared pointer that
// the lambda copies, so it lives as long as any copy of the template, and a shot only has to
// create the object and its components.
Template bossBullet() {
    // The collider's radius of 0.16 follows the core (0.15) and not the glow (0.26), so touching
    // the outer glow alone is not a hit.
    auto desc = std::make_shared<const kit::Node>(kit::Node{
        .name = "BossBullet", .tag = tags::kHostile,
        .body = kit::Body{.collider = kit::Collider{.shape = ColliderShape::Circle, .radius = 0.16f}},
        .children = {kit::Shape{.name = "Glow", .kind = ShapeKind::Circle, .radius = 0.26f,
                                .color = pal::kHostileLaserGlow, .order = layer::kHostile},
                     kit::Shape{.name = "Core", .kind = ShapeKind::Circle, .radius = 0.15f, .color = pal::kHostileLaser,
                                .order = layer::kHostile + 1}}});
    return [desc](Engine& e) -> SceneObject& {
        kit::Scope s(e);
        SceneObject& root = s.add(*desc);
        destroyer& d = root.add<destroyer>();
        d.destructor = destroyers::kBomb;
        d.SetHP = true;
        d.HP = 0.1f;
        root.add<move>().speed = kBulletSpeed;
        return root;
    };
}

}  // namespace

// The scene must already hold the "RunStart" object, and the run's spawner and explosion template
// must be set, since all three are used here.
void addBoss(RunScene& r) {
    kit::Scope& s = r.scope;
    std::vector<kit::Piece> parts = {
        kit::Shape{.name = "Frame", .size = {kBossSize.x + 0.2f, kBossSize.y + 0.2f}, .color = kFrame,
                   .order = layer::kHostile - 2},
        kit::Shape{.name = "Screen", .size = kBossSize, .color = kScreen, .order = layer::kHostile - 1},
        kit::Shape{.name = "EyeL", .kind = ShapeKind::Circle, .radius = 0.22f, .color = kFace, .order = layer::kHostile,
                   .at = {-0.3f, 0.9f, 0}},
        kit::Shape{.name = "EyeR", .kind = ShapeKind::Circle, .radius = 0.22f, .color = kFace, .order = layer::kHostile,
                   .at = {0.3f, 0.9f, 0}},
        kit::Shape{.name = "Mouth", .size = {0.9f, 0.12f}, .color = kFace, .order = layer::kHostile, .at = {0, 0.2f, 0}},
        kit::Shape{.name = "BarBack", .size = {kBossSize.x, 0.16f}, .color = pal::kBarBack, .order = layer::kBar,
                   .at = {0, kBossSize.y / 2 + 0.3f, 0}},
        kit::Node{.name = "Bar", .at = {-kBossSize.x / 2, kBossSize.y / 2 + 0.3f, 0},
                  .children = {kit::Shape{.name = "BarFill", .size = {kBossSize.x, 0.12f}, .color = pal::kBar,
                                          .order = layer::kBar + 1, .at = {kBossSize.x / 2, 0, 0}}}},
    };
    // The guns sit at x = -1.8 / 2 - 0.2 = -1.1 from the boss's centre, which is 5.3 in the scene.
    // They are created inactive and wait for the fight to turn them on.
    const float gunY[3] = {1.8f, 0, -1.8f};
    for (int i = 0; i < 3; ++i)
        parts.push_back(kit::Node{.name = "BossGun" + std::to_string(i + 1), .at = {-kBossSize.x / 2 - 0.2f, gunY[i], 0},
                                  .active = false,
                                  .children = {kit::Shape{.name = "Barrel", .size = {0.5f, 0.22f}, .color = kFrame,
                                                          .order = layer::kHostile + 1}}});
    SceneObject& tv = s.add(kit::Node{
        .name = "TV", .tag = "Boss", .at = {kBossX, 0, 0},
        .body = kit::Body{.collider = kit::Collider{.size = kBossSize}},
        .animator = kit::Animator{.states = {{"hurt", kit::share([] {
                                                  // A hit lifts the red of "Screen" to 0.6 and returns
                                                  // it in 0.15 s. The last key reads kScreen.r, so the
                                                  // flash ends on the panel's own colour even if that
                                                  // constant changes.
                                                  AnimClip c = anim::clip(0.15f, false);
                                                  c.tracks.push_back(anim::track("Screen", AnimProperty::ColorR,
                                                                                 {{0, 0.6f}, {0.15f, kScreen.r}}));
                                                  return c;
                                              }())}}},
        .children = parts});
    destroyer& d = tv.add<destroyer>();
    d.destructor = destroyers::kEnemy;
    d.SetHP = true;
    d.HP = kBossHp;
    d.dedEffect = r.templates.bigExplosion;
    d.animator = tv.get<Animator>();
    // The bar's scale is driven through an image handle on its pivot; the shape draws.
    SceneObject* bar = s.find("Bar", &tv);
    // "Bar" lies on the left edge at -0.9 and its fill is offset by +0.9, so scaling the pivot
    // empties the bar towards the left: at scale 0.5 the fill reaches from -0.9 to 0.
    d.ProgressBar = &bar->add<Image>();
    d.ProgressBar->color = pal::kClear;

    // The fight has its own object and not the TV's, so that it doesn't depend on the screen it
    // has to see destroyed.
    SceneObject& host = s.add(kit::Node{.name = "BossFight"});
    BOSSFIGHT& fight = host.add<BOSSFIGHT>();
    fight.TV = &tv;
    fight.gen = {&r.spawner};
    // Removes whatever entries the list starts with, so that it holds just the three guns added
    // below.
    fight.guns.clear();
    const Template bullet = bossBullet();
    for (int i = 0; i < 3; ++i) {
        SceneObject* g = s.find("BossGun" + std::to_string(i + 1), &tv);
        Gun& gun = g->add<Gun>();
        gun.Shot = bullet;
        gun.posedMode = false;
        // The values are 1.4, 1.6 and 1.8, so the three guns don't keep firing in step.
        gun.shootRate = kGunRate + 0.2f * static_cast<float>(i);
        fight.guns.emplace_back(g);
    }
    // The cue is what links the run's start to the fight; if the object has no such component, the
    // link is skipped.
    if (RunStartCue* cue = s.at("RunStart").get<RunStartCue>()) cue->boss = &fight;
}

}  // namespace af
