/*
 * Assembles a playable run from one ArcSettings: the arc's look, spawns, difficulty and tracks are
 * copied into scene objects and behaviours, and nothing is simulated here. buildRunScene directs
 * the small builders above it and then connects their results, because the controller, the avatar,
 * the modules and the pause need references to one another. Order matters: the avatar comes before
 * the guns and the shield that look it up by path, the reward popup before the parts that pay
 * through it, and the player before the pause menu that refers to it. The arc's own additions run
 * last, on the finished scene. Animation clips are shared by all run scenes through clips().
 */
#include "scenes/run_scene.h"

#include <array>
#include <string>
#include <vector>

#include "loadout/module_get.h"
#include "loadout/module_manager.h"
#include "platform/audio/audio.h"
#include "run/spawner.h"
#include "run/gun.h"
#include "run/run_controller.h"
#include "run/pause.h"
#include "run/avatar.h"
#include "run/scoring.h"
#include "run/enemy_hit_points.h"
#include "run/shield.h"
#include "scenes/anim_kit.h"
#include "scenes/backdrop.h"
#include "scenes/palette.h"
#include "scenes/run_loadout.h"
#include "scenes/run_menus.h"
#include "scenes/settings_kit.h"
#include "shell/store_writers.h"
#include "shell/time_scale.h"
#include "state/corridor.h"
#include "state/keys.h"
#include "state/tags.h"
#include "terminal/files.h"
#include "terminal/settings.h"

namespace af {

namespace {

namespace pal = palette;
namespace ui = kit::ui;
using ui::Anchor;
using kit::Collider;

// The avatar's extra guns sit at these offsets from it, and wait there until a module
// switches them on.
constexpr std::array<Vec3, 4> kGunOffsets = {{{-0.7f, 0.75f, 0}, {-0.7f, -0.75f, 0}, {-1.2f, 1.3f, 0}, {-1.2f, -1.3f, 0}}};

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// The clips no run scene changes, made once for all of them.
struct Clips {
    // Shared handles: a change to one of these clips would show in each scene that uses it.
    kit::Clip idle, burn, lucky, hint, splash, pauseOn;
};

// The lambda runs on the first call only; later calls return the same set, which lives until the
// program ends. Paths inside the clips are relative to the object that carries the animator, so
// "Flame" and "Hull" must stay the names of the avatar's children.
const Clips& clips() {
    static const Clips c = [] {
        Clips out;
        // The flame burns brighter while the button is held ("Burned").
        AnimClip idle = anim::clip(0.24f, true);
        idle.tracks.push_back(anim::track("Flame", AnimProperty::ScaleX, {{0, 0.8f}, {0.12f, 1.05f}, {0.24f, 0.8f}}));
        // A single key holds a fixed value. This one puts the flame's height back to 1 after the
        // burn clip, which sets 1.35.
        idle.tracks.push_back(anim::track("Flame", AnimProperty::ScaleY, {{0, 1}}));
        // Makes the hull opaque again in case the lucky blink was cut short at a faint key.
        idle.tracks.push_back(anim::track("Hull", AnimProperty::ColorA, {{0, 1}}));
        out.idle = kit::share(std::move(idle));
        AnimClip burn = anim::clip(0.12f, true);
        burn.tracks.push_back(anim::track("Flame", AnimProperty::ScaleX, {{0, 1.7f}, {0.06f, 2.1f}, {0.12f, 1.7f}}));
        burn.tracks.push_back(anim::track("Flame", AnimProperty::ScaleY, {{0, 1.35f}}));
        out.burn = kit::share(std::move(burn));
        // Blinks through the lucky escape, then settles back.
        AnimClip lucky = anim::clip(1.2f, false);
        std::vector<Keyframe> blink;
        // Thirteen keys, 0.1 s apart, alternate between 1 and 0.15. The last index, 12, is even,
        // so the blink ends opaque exactly at the clip's length of 1.2 s.
        for (int i = 0; i <= 12; ++i) blink.push_back({0.1f * static_cast<float>(i), i % 2 ? 0.15f : 1.0f});
        lucky.tracks.push_back(anim::track("Hull", AnimProperty::ColorA, std::move(blink)));
        // The avatar's transitions link only idle and burn, so this event is what leads out of the
        // blink. The clip is shared, so the handler uses the animator passed to it and captures
        // none.
        lucky.events.push_back({1.2f, nullptr, [](Animator& a) { a.play("idle"); }});
        out.lucky = kit::share(std::move(lucky));

        AnimClip hint = anim::clip(1.2f, true);
        hint.tracks.push_back(anim::track("", AnimProperty::ColorA, {{0, 1}, {0.6f, 0.3f}, {1.2f, 1}}));
        out.hint = kit::share(std::move(hint));
        AnimClip splash = anim::clip(0.6f, false);
        // The flash starts at its strongest, 0.55, and fades to the image's own alpha of 0.
        splash.tracks.push_back(anim::track("", AnimProperty::ColorA, {{0, 0.55f}, {0.6f, 0}}));
        out.splash = kit::share(std::move(splash));
        AnimClip on = anim::clip(0.2f, false);
        on.tracks.push_back(anim::track("PausePanel", AnimProperty::Active, {{0, 1}}));
        // The fade ends at the palette's panel alpha, the same value the panel is built with.
        on.tracks.push_back(anim::track("PausePanel", AnimProperty::ColorA, {{0, 0}, {0.2f, pal::kPanel.a}}));
        // The path starts at the PauseMenu object, which carries the animator; both names are set
        // in pauseMenu.
        anim::scaleXY(on, "PausePanel/Title", {{0, 0.6f}, {0.2f, 1}});
        out.pauseOn = kit::share(std::move(on));
        return out;
    }();
    return c;
}

SceneObject& camera(kit::Scope& s, const ArcLook& look) {
    SceneObject& cam = s.add(kit::Node{.name = "Main Camera", .at = {0, 0, -10}});
    Camera& c = cam.add<Camera>();
    c.orthographicSize = 5;
    c.background = look.background;
    cam.add<PostEffect>().tint = look.tint;
    return cam;
}

// Builds one wall, with side = 1 for the upper and -1 for the lower. The centre lies half a wall
// depth beyond kWallInner, so the inner face stays at side * kWallInner whatever the depth. The
// edge line is centred on that face. The glow's centre lies 0.08 inside the wall and its half
// height is 0.11, so 0.03 of it reaches into the corridor. Only the fill's area collides; the glow
// is just drawn.
void wall(kit::Scope& s, const ArcLook& look, const char* name, const char* tag, float side) {
    using namespace corridor;
    s.add(kit::Node{
        .name = name,
        .tag = tag,
        .at = {0, side * (kWallInner + kWallDepth / 2), 0},
        .body = kit::Body{.type = BodyType::Static, .collider = Collider{.size = {kWallLength, kWallDepth}}},
        .children = {kit::Shape{.name = "Fill", .size = {kWallLength, kWallDepth}, .color = look.wallFill,
                                .order = layer::kWall},
                     kit::Shape{.name = "Edge", .size = {kWallLength, 0.05f}, .color = look.wallEdge,
                                .order = layer::kWall + 2, .at = {0, -side * kWallDepth / 2, 0}},
                     kit::Shape{.name = "EdgeGlow", .size = {kWallLength, 0.22f}, .color = withAlpha(look.wallEdge, 0.18f),
                                .order = layer::kWall + 1, .at = {0, -side * (kWallDepth / 2 - 0.08f), 0}}}});
}

// Carries the arc's id, enemy hit points and kill score into the scene, each through a small
// behaviour on one common object.
void runValues(kit::Scope& s, const ArcSettings& arc) {
    SceneObject& o = s.add(kit::Node{.name = "RunValues"});
    o.add<timestep>();  // a run always starts at normal speed, whatever the last one left
    o.add<SetLocal>().LocalName = arc.id;
    o.add<SetHP>().HP = arc.difficulty.enemyHp;
    SetPlayerPrefsFloat& killed = o.add<SetPlayerPrefsFloat>();
    killed.name = keys::kKilledScore;
    killed.value = arc.difficulty.killedScore;
}

// Places two static colliders across the path of what moves along the corridor. The remover is
// recognised by its tag, while the score zone has a behaviour of its own.
void zones(kit::Scope& s) {
    s.add(kit::Node{.name = "Remover",
                    .tag = tags::kRemover,
                    .at = {corridor::kRemoverX, 0, 0},
                    .body = kit::Body{.type = BodyType::Static, .collider = Collider{.size = {1, 14}}}});
    // The height is twice kWallInner, so the zone reaches from one wall face to the other and
    // nothing in the corridor can go round it.
    s.add(kit::Node{.name = "ScoreZone",
                    .at = {corridor::kScoreZoneX, 0, 0},
                    .body = kit::Body{.type = BodyType::Static,
                                      .collider = Collider{.size = {0.3f, 2 * corridor::kWallInner}}}})
        .add<scoreCheck>();
}

// Turns the arc's spawn lists into templates. A Pick is a pointer to a member of RunTemplates, and
// t.*p reads that member from this scene's set. Any change to a template must therefore be made
// before this call, as buildRunScene does with the gray cube.
generator& spawner(kit::Scope& s, const ArcSettings& arc, const RunTemplates& t) {
    generator& g = s.add(kit::Node{.name = "Spawner", .at = {corridor::kSpawnerX, 0, 0}}).add<generator>();
    for (ArcSpawns::Pick p : arc.spawns.regular) g.boomers.push_back(t.*p);
    for (ArcSpawns::Pick p : arc.spawns.extra) g.boom2.push_back(t.*p);
    // Without the flag the field keeps its default; the same goes for the super lazer below.
    if (arc.spawns.grayCube) g.GrayCube = t.grayCube;
    if (arc.spawns.superLazer) g.SuperLazer = t.superLazer;
    const ArcDifficulty& d = arc.difficulty;
    g.speed = d.scrollSpeed;
    g.time = d.tickSeconds;
    g.stepSpeed = d.speedStep;
    g.stepTime = d.tickStep;
    g.limit = d.limit;
    g.GrayChance = d.grayChance;
    g.SecondBoomOften = d.extraEvery;
    g.RandomBoom2 = d.randomExtra;
    return g;
}

// ---------------------------------------------------------------- the player

player2& avatar(kit::Scope& s, SceneObject& player, const RunTemplates& t) {
    const Clips& c = clips();
    // The kBurned flag moves the animator between idle and burn in both directions, while the
    // lucky blink has no transition and has to be played by name. Fixed rotation keeps collisions
    // from turning the ship. Hanging it under the player gives it the path "Player/Avatar", which
    // the later lookups use.
    SceneObject& a = s.add(
        kit::Node{
            .name = "Avatar",
            .tag = tags::kPlayer,
            .at = {corridor::kAvatarX, 0, 0},
            .body = kit::Body{.fixedRotation = true,
                              .collider = Collider{.shape = ColliderShape::Circle, .radius = corridor::kAvatarRadius}},
            .animator = kit::Animator{.states = {{"idle", c.idle}, {"burn", c.burn}, {anims::kLuckyBlink, c.lucky}},
                                      .defaultState = "idle",
                                      .transitions = {{"idle", "burn", anims::kBurned, true},
                                                      {"burn", "idle", anims::kBurned, false}}},
            .children = {kit::Shape{.name = "Flame", .kind = ShapeKind::Polygon,
                                    .points = {{-0.3f, 0.12f}, {-0.3f, -0.12f}, {-0.75f, 0}}, .color = pal::kFlame,
                                    .order = layer::kAvatar},
                         kit::Shape{.name = "Hull", .kind = ShapeKind::Polygon,
                                    .points = {{0.45f, 0}, {-0.35f, 0.3f}, {-0.35f, -0.3f}}, .color = pal::kAvatar,
                                    .order = layer::kAvatar + 1},
                         kit::Shape{.name = "Cockpit", .kind = ShapeKind::Circle, .radius = 0.09f,
                                    .color = pal::kAvatarCore, .order = layer::kAvatar + 2, .at = {0.02f, 0, 0}}}},
        &player);
    // Children of the avatar, so these points move with it. The names GunPos1 to GunPos4 are the
    // ones that guns() looks up.
    for (std::size_t i = 0; i < kGunOffsets.size(); ++i)
        s.add(kit::Node{.name = "GunPos" + std::to_string(i + 1), .at = kGunOffsets[i]}, &a);

    player2& p = a.add<player2>();
    p.shot = t.shot;
    p.Lazer = t.laser;
    p.dedEffect = t.bigExplosion;
    return p;
}

// Extra guns wait at the avatar's gun points, switched off until a module needs them.
void guns(kit::Scope& s, SceneObject& player, const RunTemplates& t) {
    // Needs the finished avatar, since each gun starts at the position of its GunPos. The guns are
    // children of the player, next to the avatar and not under it.
    for (std::size_t i = 0; i < kGunOffsets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        SceneObject& point = s.at("Player/Avatar/GunPos" + n);
        SceneObject& g = s.add(
            kit::Node{.name = "Gun" + n,
                      .at = point.position(),
                      .children = {kit::Shape{.name = "Body", .kind = ShapeKind::Polygon, .points = kit::ngon(4, 0.17f),
                                              .color = pal::kGun, .order = layer::kAvatar},
                                   kit::Shape{.name = "Core", .kind = ShapeKind::Circle, .radius = 0.06f,
                                              .color = pal::kAvatarCore, .order = layer::kAvatar + 1}}},
            &player);
        Gun& gun = g.add<Gun>();
        gun.Shot = t.gunShot;
        // The gun does not inherit the avatar's movement, so it keeps the point as its reference.
        gun.Pos = &point;
        g.setActive(false);
    }
}

// Follows the pattern of the guns: a sibling of the avatar that starts at its position, holds it
// as Pos and waits inactive. Collider, fill and ring share the radius 0.85, so what is seen is
// also what collides; change all three together.
void shield(kit::Scope& s, SceneObject& player, const RunTemplates& t) {
    SceneObject& avatarObject = s.at("Player/Avatar");
    SceneObject& sh = s.add(
        kit::Node{.name = "Shield",
                  .tag = tags::kShield,
                  .at = avatarObject.position(),
                  .body = kit::Body{.collider = Collider{.shape = ColliderShape::Circle, .radius = 0.85f}},
                  .children = {kit::Shape{.name = "Fill", .kind = ShapeKind::Circle, .radius = 0.85f,
                                          .color = pal::kShieldFill, .order = layer::kShield},
                               kit::Shape{.name = "Ring", .kind = ShapeKind::Circle, .radius = 0.85f, .outline = true,
                                          .thickness = 0.06f, .color = pal::kShield, .order = layer::kShield + 1}}},
        &player);
    Shield& b = sh.add<Shield>();
    b.boomEffect = t.shieldBurst;
    b.Pos = &avatarObject;
    sh.setActive(false);
}

// ---------------------------------------------------------------- UI

void hud(kit::Scope& s, SceneObject& canvas) {
    // Covers the whole canvas at the lowest order. The pause button (order 5) and the ability
    // buttons (order 6) lie above it and keep their own taps. Its press and release are connected
    // at the end of buildRunScene, once the controller exists.
    s.add(ui::Button{.name = "TapArea", .anchor = Anchor::Stretch, .color = std::nullopt}, &canvas);
    Text& score = s.add(ui::Text{.name = "ScoreText", .anchor = Anchor::Top, .at = {0, -48}, .box = {400, 70},
                                 .order = 1, .text = same("0"), .fontSize = 56},
                        &canvas);
    score.object().add<scoreCount>().textComponent = &score;
    s.add(ui::Text{.name = "Hint", .at = {0, -170}, .box = {700, 60}, .order = 2,
                   .text = tr("TAP TO START", "НАЖМИ, ЧТОБЫ НАЧАТЬ"), .fontSize = 40, .tag = tags::kHint,
                   .animator = kit::Animator{.states = {{"blink", clips().hint}}, .defaultState = "blink"}},
          &canvas);
    // A white flash over everything on a lucky escape; never takes a tap.
    s.add(ui::Image{.name = "Splash", .anchor = Anchor::Stretch, .order = 90, .color = {1, 1, 1, 0}, .raycast = false,
                    .animator = kit::Animator{.states = {{anims::kSplash, clips().splash}}}},
          &canvas);
}

void pauseMenu(kit::Scope& s, SceneObject& canvas) {
    // This parent stays active while only the panel inside it is hidden, so the pause, its key
    // check and the animator can work when the menu is closed.
    SceneObject& menu = s.add(ui::Rect{.name = "PauseMenu", .anchor = Anchor::Stretch, .order = 10}, &canvas).object();
    pause& p = menu.add<pause>();
    s.add(ui::Image{.name = "PausePanel",
                    .anchor = Anchor::Stretch,
                    .color = pal::kPanel,
                    .children = {ui::Text{.name = "Title", .at = {0, 90}, .box = {600, 90},
                                          .text = tr("PAUSED", "ПАУЗА"), .fontSize = 72}}},
          &menu);
    SceneObject& panel = s.at("PausePanel", &menu);
    {
        kit::Scope rooms(s.engine());
        addRoomMenu(rooms, panel, p);
    }
    // Hidden after its contents are complete; the kPauseOn clip switches it on again.
    panel.setActive(false);
    // Plays on unscaled time: the pause has stopped the game clock when it starts.
    s.add(kit::Animator{.states = {{anims::kPauseOn, clips().pauseOn}}, .unscaledTime = true}, menu);
    s.ref(p.pausePanel, "PausePanel", &menu);
    s.ref(p.Music, "Music");
    // The animator sits on the menu object itself, so the lookup starts one level up, at the
    // canvas.
    s.ref(p.anim, "PauseMenu", &canvas);

    Button& button = s.add(ui::Button{.name = "PauseButton", .anchor = Anchor::TopRight, .at = {-60, -50},
                                      .box = {80, 70}, .order = 5, .label = same("II"), .fontSize = 36},
                           &canvas);
    button.onClick.push_back(calls(p, &pause::SetPause));
    pause_chek& keys = menu.add<pause_chek>();
    keys.Pause = &p;
    // The player has to be built before this menu for the reference to have a target.
    s.ref(keys.player, "Player");
}

}  // namespace

// Builds the complete run scene for one arc. Templates are prepared first because the spawner, the
// avatar, the guns and the shield copy from them. Objects follow, then the references between
// them, and last the optional hook of the arc.
void buildRunScene(Engine& e, const ArcSettings& arc) {
    auto sounds = runSounds();
    RunTemplates t = makeRunTemplates(sounds);
    if (arc.hidesFile) {
        // The arc's gray cube is its file: touched, it brings up the download screen.
        t.grayCube = [cube = t.grayCube](Engine& en) -> SceneObject& {
            // cube is a copy of the former template, taken when the lambda was made. Calling
            // t.grayCube here instead would reach this same lambda again, through a local that is
            // gone by the time a cube is spawned.
            SceneObject& o = cube(en);
            o.add<file_script>();
            return o;
        };
    }
    kit::Scope s(e);

    SceneObject& cam = camera(s, arc.look);
    SceneObject& canvas = s.add(ui::Rect{.name = "Canvas", .anchor = Anchor::Stretch}).object();
    hud(s, canvas);
    {
        kit::Scope ks(e);
        kit::addSettings(ks, cam, nullptr, canvas);
        if (arc.hidesFile) addDownloadScreen(ks, canvas);
    }
    buildBackdrop(s, canvas, arc.look);
    wall(s, arc.look, "UpperWall", tags::kUpperWall, 1);
    wall(s, arc.look, "DownWall", tags::kDownWall, -1);
    runValues(s, arc);
    zones(s);
    generator& gen = spawner(s, arc, t);
    // Built ahead of the loadout and the music, since both attach their rewards to this system.
    RewardSystem& rewardPopup = addRewardPopup(s, canvas);
    addRunLoadout(s, arc, rewardPopup);
    music& track = addArcMusic(s, arc, canvas, rewardPopup);

    SceneObject& player = s.add(kit::Node{.name = "Player"});
    Main& ctl = player.add<Main>();
    ModuleManager& modules = player.add<ModuleManager>();
    // The guns and the shield look up "Player/Avatar", so the avatar must come first.
    player2& av = avatar(s, player, t);
    guns(s, player, t);
    shield(s, player, t);
    // A red cast over the corridor that module 9 switches on.
    s.add(kit::Node{.name = "COD",
                    .active = false,
                    .children = {kit::Shape{.name = "Tint", .size = {40, 2 * corridor::kWallInner},
                                            .color = pal::kCod, .order = layer::kNear}}},
          &player);

    // The controller and the module manager get the same list in the same order, so an index means
    // the same gun in both: 0 is Gun1, 3 is Gun4.
    const std::vector<std::string> gunPaths = {"Player/Gun1", "Player/Gun2", "Player/Gun3", "Player/Gun4"};
    ctl.speedToSet = arc.difficulty.avatarSpeed;
    s.refs(ctl.Guns, gunPaths);
    s.ref(ctl.rb, "Player/Avatar");
    s.ref(ctl.player, "Player/Avatar");
    s.ref(ctl.music, "Music");

    modules.Sunrise = t.sunrise;
    modules.BlackBullets = t.blackBullet;
    s.refs(modules.Guns, gunPaths);
    s.ref(modules.COD, "Player/COD");

    s.ref(av.shield, "Player/Shield");
    s.ref(av.MusicComp, "Music");
    s.ref(av.LuckyAnim, "Canvas/Splash");
    // The avatar and the controller refer to each other: the controller reaches it by path above,
    // and the avatar gets the controller here.
    av.main = &ctl;
    av.multipleChance = arc.difficulty.luckRolls;

    addAbilityButtons(s, canvas);
    addUnitCount(s, canvas);
    addRunStartCue(s, ctl, track);
    pauseMenu(s, canvas);
    // Made after the controller, which its reward button calls, and then given back to the
    // controller as the panel for a lost run.
    SceneObject& over = addEndPanel(s, canvas, ctl);
    ctl.gameover = &over;

    Button& tap = *s.at("Canvas/TapArea").get<Button>();
    // Press and release are wired separately because holding the button matters: the controller
    // needs to know when the hold ends.
    tap.onPress.push_back(calls(ctl, &Main::OnClickDown));
    tap.onRelease.push_back(calls(ctl, &Main::OnClickUp));

    // Optional hook for an arc with content of its own. It runs last, so everything it is handed
    // already exists and is connected. The scene bundle is a local, so the hook may use it during
    // the call but must not keep a pointer to it.
    if (arc.own) {
        RunScene scene{s, arc, t, *sounds, canvas, player, ctl, modules, av, gen, over};
        arc.own(scene);
    }
}

}  // namespace af
