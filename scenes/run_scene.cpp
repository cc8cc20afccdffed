#include "scenes/run_scene.h"

#include <string>
#include <vector>

#include "loadout/module_get.h"
#include "loadout/music.h"
#include "loadout/module_manager.h"
#include "platform/audio/audio.h"
#include "run/generator.h"
#include "run/gun.h"
#include "run/main.h"
#include "run/pause.h"
#include "run/player2.h"
#include "run/score_check.h"
#include "run/set_hp.h"
#include "run/shield.h"
#include "scenes/anim_kit.h"
#include "scenes/backdrop.h"
#include "scenes/kit.h"
#include "scenes/kit_old.h"
#include "scenes/palette.h"
#include "scenes/boss.h"
#include "scenes/run_loadout.h"
#include "scenes/run_menus.h"
#include "scenes/run_sounds.h"
#include "scenes/settings_kit.h"
#include "scenes/run_templates.h"
#include "shell/store_writers.h"
#include "shell/time_scale.h"
#include "state/keys.h"
#include "terminal/files.h"
#include "terminal/settings.h"

namespace af {

namespace {

using namespace oldkit;
namespace pal = palette;

constexpr float kAvatarX = -5;
constexpr float kWallInner = 3.9f;   // the avatar wraps at +-3.6, before it can touch a wall twice
constexpr float kWallDepth = 1.2f;
constexpr float kSpawnerX = 12;      // beyond the right edge (8.9)
constexpr float kRemoverX = -14;     // beyond the left edge
constexpr float kScoreZoneX = -6.2f; // just behind the avatar
constexpr float kAvatarRadius = 0.25f;

struct Avatar {
    SceneObject* object;
    player2* behaviour;
    Body* body;
    std::vector<SceneObject*> gunPoints;
};

SceneObject& camera(Engine& e, const ArcLook& look) {
    SceneObject& cam = node(e, "Main Camera", nullptr, {0, 0, -10});
    Camera& c = cam.add<Camera>();
    c.orthographicSize = 5;
    c.background = look.background;
    cam.add<PostEffect>().tint = look.tint;
    return cam;
}

void wall(Engine& e, const char* name, const char* tag, float side, const ArcLook& look) {
    SceneObject& w = node(e, name, nullptr, {0, side * (kWallInner + kWallDepth / 2), 0});
    w.setTag(tag);
    fixed(w);
    triggerBox(w, {60, kWallDepth});
    rect(e, w, "Fill", {60, kWallDepth}, look.wallFill, layer::kWall);
    rect(e, w, "Edge", {60, 0.05f}, look.wallEdge, layer::kWall + 2, {0, -side * kWallDepth / 2, 0});
    rect(e, w, "EdgeGlow", {60, 0.22f}, {look.wallEdge.r, look.wallEdge.g, look.wallEdge.b, 0.18f},
         layer::kWall + 1, {0, -side * (kWallDepth / 2 - 0.08f), 0});
}

Avatar avatar(Engine& e, SceneObject& player, const RunTemplates& t) {
    SceneObject& a = node(e, "Avatar", &player, {kAvatarX, 0, 0});
    a.setTag("Player");
    Body& body = kinematic(a);
    body.fixedRotation = true;
    triggerCircle(a, kAvatarRadius);

    polygon(e, a, "Flame", {{-0.3f, 0.12f}, {-0.3f, -0.12f}, {-0.75f, 0}}, pal::kFlame, layer::kAvatar);
    polygon(e, a, "Hull", {{0.45f, 0}, {-0.35f, 0.3f}, {-0.35f, -0.3f}}, pal::kAvatar, layer::kAvatar + 1);
    circle(e, a, "Cockpit", 0.09f, pal::kAvatarCore, layer::kAvatar + 2, {0.02f, 0, 0});

    // The flame burns brighter while the button is held ("Burned").
    Animator& anim = a.add<Animator>();
    AnimClip idle = anim::clip(0.24f, true);
    idle.tracks.push_back(anim::track("Flame", AnimProperty::ScaleX, {{0, 0.8f}, {0.12f, 1.05f}, {0.24f, 0.8f}}));
    idle.tracks.push_back(anim::track("Flame", AnimProperty::ScaleY, {{0, 1}}));
    idle.tracks.push_back(anim::track("Hull", AnimProperty::ColorA, {{0, 1}}));
    anim.addState("idle", std::move(idle));
    AnimClip burn = anim::clip(0.12f, true);
    burn.tracks.push_back(anim::track("Flame", AnimProperty::ScaleX, {{0, 1.7f}, {0.06f, 2.1f}, {0.12f, 1.7f}}));
    burn.tracks.push_back(anim::track("Flame", AnimProperty::ScaleY, {{0, 1.35f}}));
    anim.addState("burn", std::move(burn));
    // Blinks through the lucky escape, then settles back.
    AnimClip flashing = anim::clip(1.2f, false);
    std::vector<Keyframe> blink;
    for (int i = 0; i <= 12; ++i) blink.push_back({0.1f * static_cast<float>(i), i % 2 ? 0.15f : 1.0f});
    flashing.tracks.push_back(anim::track("Hull", AnimProperty::ColorA, std::move(blink)));
    Ref<Animator> self(&anim);
    flashing.events.push_back({1.2f, [self] {
                                   if (Animator* an = self.get()) an->play("idle");
                               }});
    anim.addState("zku_flashing", std::move(flashing));
    anim.setDefaultState("idle");
    anim.addTransition({"idle", "burn", "Burned", true});
    anim.addTransition({"burn", "idle", "Burned", false});

    Avatar out{&a, nullptr, &body, {}};
    const Vec3 gunOffsets[] = {{-0.7f, 0.75f, 0}, {-0.7f, -0.75f, 0}, {-1.2f, 1.3f, 0}, {-1.2f, -1.3f, 0}};
    for (int i = 0; i < 4; ++i)
        out.gunPoints.push_back(&node(e, "GunPos" + std::to_string(i + 1), &a, gunOffsets[i]));

    player2& p = a.add<player2>();
    p.shot = t.shot;
    p.Lazer = t.laser;
    p.dedEffect = t.bigExplosion;
    out.behaviour = &p;
    return out;
}

std::vector<Ref<SceneObject>> guns(Engine& e, SceneObject& player, const Avatar& av, const RunTemplates& t) {
    std::vector<Ref<SceneObject>> out;
    for (std::size_t i = 0; i < av.gunPoints.size(); ++i) {
        SceneObject& g = node(e, "Gun" + std::to_string(i + 1), &player);
        g.setPosition(av.gunPoints[i]->position());
        polygon(e, g, "Body", ngon(4, 0.17f), pal::kGun, layer::kAvatar);
        circle(e, g, "Core", 0.06f, pal::kAvatarCore, layer::kAvatar + 1);
        Gun& gun = g.add<Gun>();
        gun.Shot = t.gunShot;
        gun.Pos = av.gunPoints[i];
        g.setActive(false);
        out.emplace_back(&g);
    }
    return out;
}

SceneObject& shield(Engine& e, SceneObject& player, const Avatar& av, const RunTemplates& t) {
    SceneObject& s = node(e, "Shield", &player);
    s.setTag("shield");
    s.setPosition(av.object->position());
    kinematic(s);
    triggerCircle(s, 0.85f);
    circle(e, s, "Fill", 0.85f, pal::kShieldFill, layer::kShield);
    ring(e, s, "Ring", 0.85f, 0.06f, pal::kShield, layer::kShield + 1);
    Shield& sh = s.add<Shield>();
    sh.boomEffect = t.shieldBurst;
    sh.Pos = av.object;
    s.setActive(false);
    return s;
}

// A red cast over the corridor that module 9 switches on.
SceneObject& ceremonyMark(Engine& e, SceneObject& player) {
    SceneObject& cod = node(e, "COD", &player);
    rect(e, cod, "Tint", {40, 2 * kWallInner}, pal::kCod, layer::kNear);
    cod.setActive(false);
    return cod;
}

generator& spawner(Engine& e, const RunTemplates& t, const ArcMix& mix) {
    SceneObject& s = node(e, "Spawner", nullptr, {kSpawnerX, 0, 0});
    generator& g = s.add<generator>();
    g.boomers.clear();
    auto add = [&g](const Template& what, int count) { g.boomers.insert(g.boomers.end(), static_cast<std::size_t>(count), what); };
    add(t.bomb, mix.bombs);
    add(t.enemy, mix.enemies);
    add(t.heavyEnemy, mix.heavyEnemies);
    add(t.hazard, mix.hazards);
    g.boom2 = {t.mine};
    g.SecondBoomOften = mix.extraEvery;
    g.time = mix.interval;
    g.stepTime = mix.intervalStep;
    g.speed = mix.scroll;
    g.stepSpeed = mix.scrollStep;
    g.GrayCube = t.grayCube;
    g.SuperLazer = t.superLazer;
    return g;
}

void zones(Engine& e) {
    SceneObject& remover = node(e, "Remover", nullptr, {kRemoverX, 0, 0});
    remover.setTag("destroyer");
    fixed(remover);
    triggerBox(remover, {1, 14});

    SceneObject& score = node(e, "ScoreZone", nullptr, {kScoreZoneX, 0, 0});
    fixed(score);
    triggerBox(score, {0.3f, 2 * kWallInner});
    score.add<scoreCheck>();
}

void runValues(Engine& e, const RunSceneSettings& settings) {
    SceneObject& o = node(e, "RunValues");
    o.add<timestep>();  // a run always starts at normal speed, whatever the last one left
    o.add<SetLocal>().LocalName = settings.arcId;
    o.add<SetHP>().HP = settings.enemyHp;
    SetPlayerPrefsFloat& killed = o.add<SetPlayerPrefsFloat>();
    killed.name = keys::kKilledScore;
    killed.value = settings.killedScore;
}

// ---------------------------------------------------------------- UI

struct Hud {
    SceneObject* canvas;
    Button* tap;
    Animator* splash;
};

Hud hud(Engine& e) {
    UiRect& canvas = uiNode(e, "Canvas", nullptr, kStretch, {}, {});
    Hud h{&canvas.object(), nullptr, nullptr};

    UiRect& tap = uiNode(e, "TapArea", &canvas.object(), kStretch, {}, {}, 0);
    h.tap = &tap.object().add<Button>();

    Text& score = uiText(e, "ScoreText", &canvas.object(), kTop, {0, -48}, {400, 70}, "0", 56, pal::kText, 1);
    score.object().add<scoreCount>().textComponent = &score;

    Text& hint = uiText(e, "Hint", &canvas.object(), kCenter, {0, -170}, {700, 60}, "TAP TO START", 40,
                        pal::kText, 2);
    hint.object().setTag("clk");
    Animator& blink = hint.object().add<Animator>();
    AnimClip b = anim::clip(1.2f, true);
    b.tracks.push_back(anim::track("", AnimProperty::ColorA, {{0, 1}, {0.6f, 0.3f}, {1.2f, 1}}));
    blink.addState("blink", std::move(b));
    blink.setDefaultState("blink");

    // A white flash over everything on a lucky escape; never takes a tap.
    UiRect& splash = uiNode(e, "Splash", &canvas.object(), kStretch, {}, {}, 90);
    Image& si = splash.object().add<Image>();
    si.color = {1, 1, 1, 0};
    si.raycastTarget = false;
    Animator& sa = splash.object().add<Animator>();
    AnimClip s = anim::clip(0.6f, false);
    s.tracks.push_back(anim::track("", AnimProperty::ColorA, {{0, 0.55f}, {0.6f, 0}}));
    sa.addState("Splashing", std::move(s));
    h.splash = &sa;
    return h;
}

pause& pauseMenu(Engine& e, SceneObject& canvas, Main& main, AudioSource* musicSource) {
    UiRect& menu = uiNode(e, "PauseMenu", &canvas, kStretch, {}, {}, 10);
    pause& p = menu.object().add<pause>();

    UiRect& panel = uiNode(e, "PausePanel", &menu.object(), kStretch, {}, {});
    panel.object().add<Image>().color = pal::kPanel;
    uiText(e, "Title", &panel.object(), kCenter, {0, 90}, {600, 90}, "PAUSED", 72, pal::kText);
    {
        kit::Scope rooms(e);
        addRoomMenu(rooms, panel.object(), p);
    }
    Ref<pause> pr(&p);
    panel.object().setActive(false);

    // Plays on unscaled time: the pause has stopped the game clock when it starts.
    Animator& a = menu.object().add<Animator>();
    a.unscaledTime = true;
    AnimClip on = anim::clip(0.2f, false);
    on.tracks.push_back(anim::track("PausePanel", AnimProperty::Active, {{0, 1}}));
    on.tracks.push_back(anim::track("PausePanel", AnimProperty::ColorA, {{0, 0}, {0.2f, pal::kPanel.a}}));
    anim::scaleXY(on, "PausePanel/Title", {{0, 0.6f}, {0.2f, 1}});
    a.addState("PauseOn", std::move(on));

    p.pausePanel = &panel.object();
    p.Music = musicSource;
    p.anim = &a;

    Button& button = uiButton(e, "PauseButton", &canvas, kTopRight, {-60, -50}, {80, 70}, "II", 36, 5);
    button.onClick.push_back([pr] {
        if (pause* q = pr.get()) q->SetPause();
    });

    pause_chek& keys = menu.object().add<pause_chek>();
    keys.Pause = &p;
    keys.player = &main;
    return p;
}

}  // namespace

void buildRunScene(Engine& e, const RunSceneSettings& settings) {
    auto sounds = runSounds();
    RunTemplates t = makeRunTemplates(sounds);
    if (settings.hidesFile) {
        // The arc's gray cube is its file: touched, it brings up the download screen.
        t.grayCube = [cube = t.grayCube](Engine& en) -> SceneObject& {
            SceneObject& o = cube(en);
            o.add<file_script>();
            return o;
        };
    }

    SceneObject& cam = camera(e, settings.look);
    Hud h = hud(e);
    {
        kit::Scope ks(e);
        kit::addSettings(ks, cam, nullptr, *h.canvas);
        if (settings.hidesFile) addDownloadScreen(ks, *h.canvas);
    }
    buildBackdrop(e, *h.canvas);
    wall(e, "UpperWall", "upperWall", 1, settings.look);
    wall(e, "DownWall", "downWall", -1, settings.look);
    runValues(e, settings);
    addRunLoadout(e, settings);
    zones(e);
    generator& gen = spawner(e, t, settings.mix);
    RewardSystem& rewardPopup = addRewardPopup(e, *h.canvas);
    music& track = addArcMusic(e, settings, *h.canvas, rewardPopup);
    SceneObject& musicObject = track.object();
    AudioSource* musicSource = musicObject.get<AudioSource>();

    SceneObject& player = node(e, "Player");
    Main& ctl = player.add<Main>();
    ModuleManager& modules = player.add<ModuleManager>();
    Avatar av = avatar(e, player, t);
    std::vector<Ref<SceneObject>> gunList = guns(e, player, av, t);
    SceneObject& sh = shield(e, player, av, t);
    SceneObject& cod = ceremonyMark(e, player);

    ctl.speedToSet = settings.avatarSpeed;
    ctl.Guns = gunList;
    ctl.rb = av.body;
    ctl.player = av.object;
    ctl.music = &musicObject;

    modules.Sunrise = t.sunrise;
    modules.BlackBullets = t.blackBullet;
    modules.Guns = gunList;
    modules.COD = &cod;

    av.behaviour->shield = &sh;
    av.behaviour->MusicComp = musicSource;
    av.behaviour->LuckyAnim = h.splash;
    av.behaviour->main = &ctl;
    av.behaviour->multipleChance = settings.luckRolls;

    addAbilityButtons(e, *h.canvas);
    addUnitCount(e, *h.canvas);
    BOSSFIGHT* fight = settings.boss ? &addBoss(e, gen, t.bigExplosion) : nullptr;
    addRunStartCue(e, ctl, track, fight);
    pauseMenu(e, *h.canvas, ctl, musicSource);
    ctl.gameover = &addEndPanel(e, *h.canvas, ctl);

    Ref<Main> ref(&ctl);
    h.tap->onPress.push_back([ref] {
        if (Main* m = ref.get()) m->OnClickDown();
    });
    h.tap->onRelease.push_back([ref] {
        if (Main* m = ref.get()) m->OnClickUp();
    });
}

}  // namespace af
