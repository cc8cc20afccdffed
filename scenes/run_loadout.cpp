/*
 * Builds the parts of a run scene that deal with abilities, units, rewards, music and the end of a
 * run. Rewards share one path: addRewardPopup makes the RewardSystem, addArcMusic and
 * addRunLoadout attach a Rewarding to it through addReward, and a later cue (a clip event or a
 * RaisedCue) hands both to payReward, which also starts the popup's clip. The popup therefore has
 * to be built before the music and the loadout. Callbacks that run later hold Refs and test them,
 * so a cue that outlives its target does nothing. Children are looked up by name after they are
 * built, so a renamed child needs its lookups and animation paths changed too.
 */
#include "scenes/run_loadout.h"

#include "loadout/abilities.h"
#include "loadout/module_get.h"
#include "loadout/music.h"
#include "loadout/services.h"
#include "loadout/stats.h"
#include "loadout/units.h"
#include "platform/audio/audio.h"
#include "run/death_beat.h"
#include "run/run_controller.h"
#include "run/scoring.h"
#include "scenes/anim_kit.h"
#include "scenes/arc_music.h"
#include "scenes/kit.h"
#include "scenes/palette.h"
#include "shell/language.h"
#include "shell/store_writers.h"
#include "state/keys.h"
#include "terminal/settings.h"

namespace af {

namespace {

namespace ui = kit::ui;
namespace pal = palette;

// Given to fastRestard::room by both end-panel buttons that lead to the map.
constexpr int kMapIndex = 10;
constexpr Color kFill{0.02f, 0.02f, 0.05f, 0.7f};
constexpr Color kIcon{1.0f, 0.82f, 0.25f, 1};
constexpr Color kBanner{0.4f, 1.0f, 0.6f, 1};
constexpr Color kPopup{0.08f, 0.1f, 0.2f, 0.95f};
constexpr Color kGreyedButton{0.35f, 0.35f, 0.4f, 0.9f};

// The cooldown: a dark fill over the button that drains from full to nothing.
AnimClip fillingClip() {
    // The clip takes its length from the ability's own constant, so changing the cooldown changes
    // the drain with it.
    constexpr float kEnd = AbilityScript::kCooldownSeconds;
    AnimClip c = anim::clip(kEnd, false);
    // Shown for the whole cooldown: a straight line from 1 to 0 would cross one half, and
    // hide the fill, half-way through.
    c.tracks.push_back(anim::track("Fill", AnimProperty::Active, {{0, 1}, {kEnd - 0.001f, 1}, {kEnd, 0}}));
    // Height follows the time left: half-way through the cooldown the fill covers half of the
    // button.
    c.tracks.push_back(anim::track("Fill", AnimProperty::ScaleY, {{0, 1}, {kEnd, 0}}));
    return c;
}

// Makes one ability button with its fill, animator and AbilityScript all on or under the same
// object. The shield flag is used twice, for DefMode and for the method that a click calls, so the
// two cannot disagree.
void abilityButton(kit::Scope& s, SceneObject& canvas, const char* name, const TextPair& label, float x,
                   bool shield) {
    Button& b = s.add(ui::Button{.name = name, .anchor = ui::Anchor::BottomRight, .at = {x, 70}, .box = {190, 84},
                                 .order = 6, .label = label, .fontSize = 26},
                      &canvas);
    SceneObject& o = b.object();
    af::Image& fill = s.add(ui::Image{.name = "Fill", .anchor = ui::Anchor::Stretch, .order = 2, .color = kFill,
                                      .raycast = false, .active = false},
                            &o);
    // A pivot on the bottom edge makes the fill shrink downwards as ScaleY falls; with a centred
    // pivot it would close towards the middle.
    fill.object().get<UiRect>()->pivot = {0.5f, 0};
    af::Animator& a = o.add<af::Animator>();
    a.addState("Filling", fillingClip());
    AbilityScript& ability = o.add<AbilityScript>();
    ability.DefMode = shield;
    // The click handler outlives this function, so it keeps Refs and checks them instead of
    // holding raw pointers.
    Ref<AbilityScript> ref(&ability);
    Ref<af::Animator> anim(&a);
    b.onClick.push_back([ref, anim, shield] {
        AbilityScript* ab = ref.get();
        if (!ab) return;
        if (shield)
            ab->Defense();
        else
            ab->LazerShotting();
        // Starting at time 0 puts the fill back to full height before it drains.
        if (af::Animator* an = anim.get()) an->play("Filling", 0);
    });
}

}  // namespace

void addAbilityButtons(kit::Scope& s, SceneObject& canvas) {
    // The two buttons are 210 apart and 190 wide, which leaves a gap of 20 between them.
    abilityButton(s, canvas, "LaserButton", tr("LASER [Z]", "ЛАЗЕР [Z]"), -330, false);
    abilityButton(s, canvas, "ShieldButton", tr("SHIELD [X]", "ЩИТ [X]"), -120, true);
}

// Adds the counter text and, as its child, the coin icon, so that moving the text moves both.
// UnitCount sits on the text and is given the text to write to and the icon as its spinner.
void addUnitCount(kit::Scope& s, SceneObject& canvas) {
    af::Text& t = s.add(ui::Text{.name = "UnitCount", .anchor = ui::Anchor::TopLeft, .at = {150, -44}, .box = {200, 50},
                                 .order = 4, .text = same(""), .fontSize = 36, .color = pal::kAward,
                                 .align = TextAlign::Left},
                        &canvas);
    af::Image& icon = s.add(ui::Image{.name = "UnitIcon", .anchor = ui::Anchor::Left, .at = {-22, 0}, .box = {30, 30},
                                      .color = kIcon, .raycast = false},
                            &t.object());
    // The coin turns about its upright axis.
    af::Animator& spin = icon.object().add<af::Animator>();
    AnimClip c = anim::clip(1.2f, true);
    // The width passes through zero to -1 at 0.6 s, which shows the coin mirrored as if from
    // behind, and is back at 1 after 1.2 s. First and last keys are equal, so the loop has no
    // jump.
    c.tracks.push_back(anim::track("", AnimProperty::ScaleX, {{0, 1}, {0.3f, 0.1f}, {0.6f, -1}, {0.9f, 0.1f}, {1.2f, 1}}));
    spin.addState("spin", std::move(c));
    spin.setDefaultState("spin");
    UnitCount& u = t.object().add<UnitCount>();
    u.CountTxt = &t;
    u.spinner = &icon.object();
}

// Builds the popup inactive and returns the RewardSystem that owns its display. Other builders
// need that reference, so this one runs before them.
RewardSystem& addRewardPopup(kit::Scope& s, SceneObject& canvas) {
    af::Image& popup = s.add(
        ui::Image{.name = "RewardPopup", .anchor = ui::Anchor::Top, .at = {0, -150}, .box = {420, 110}, .order = 30,
                  .color = kPopup, .raycast = false, .active = false,
                  .children = {ui::Text{.name = "RewardTitle", .at = {0, 24}, .box = {400, 40},
                                        .text = tr("REWARD", "НАГРАДА"), .fontSize = 26, .color = pal::kTextDim},
                               ui::Text{.name = "RewardAmount", .at = {0, -18}, .box = {400, 50}, .text = same(""),
                                        .fontSize = 40, .color = pal::kAward}}},
        &canvas);
    // The system lives on its own active node: on the popup it would be inactive together with it.
    SceneObject& host = s.add(kit::Node{.name = "Rewards"});
    RewardSystem& r = host.add<RewardSystem>();
    r.popup = &popup.object();
    s.ref(r.text, "RewardAmount", &popup.object());
    // The popup's display: shown for two seconds, then closed through Reward_ended.
    af::Animator& a = popup.object().add<af::Animator>();
    AnimClip c = anim::clip(2, false);
    // The popup grows from 0.6 to 1.05 in 0.15 s and settles at 1 by 0.25 s. It then stands still
    // until the event at 2 s closes it.
    anim::scaleXY(c, "", {{0, 0.6f}, {0.15f, 1.05f}, {0.25f, 1}});
    Ref<RewardSystem> ref(&r);
    c.events.push_back({2, [ref] {
                            if (RewardSystem* q = ref.get()) q->Reward_ended();
                        }});
    // payReward plays this state by name, so both strings must stay equal. The event that closes
    // the popup is part of this clip.
    a.addState("show", std::move(c));
    return r;
}

// Only wires a reward; nothing is paid until payReward calls SetReward. The achievement is added
// to the same object, before the Rewarding. The system is held by the reward, so it has to belong
// to the same scene.
Rewarding& addReward(SceneObject& on, RewardSystem& system, int id, float units, const char* achievement) {
    on.add<Achievment>().AchevmentID = achievement;
    Rewarding& r = on.add<Rewarding>();
    r.rewardSystem = &system;
    r.rewardID = id;
    r.rewardAmount = units;
    return r;
}

// Compares the popup before and after SetReward to learn whether this very call opened it. Hidden
// before and shown after: the clip plays from the start. Still hidden: there is nothing to
// animate. Already shown by another reward: the running clip goes on, and its event at 2 s still
// closes the popup.
void payReward(Rewarding& reward, RewardSystem& system) {
    const SceneObject* popup = system.popup.get();
    const bool wasShown = popup && popup->activeSelf();
    reward.SetReward();
    // The popup is fetched again instead of reusing the first pointer, because SetReward has run
    // in between.
    if (SceneObject* p = system.popup.get(); p && p->activeSelf() && !wasShown)
        if (auto* a = p->get<af::Animator>()) a->play("show", 0);
}

namespace {
// Counts the arcs on the way back along place.follows, this one included. An arc that follows
// nothing gives 1; an arc that follows it gives 2. An id that arcById does not find ends the walk,
// but the step that named it has been counted. The chain must not form a circle, or the loop would
// not end.
int mapDepth(const ArcSettings& arc) {
    int depth = 1;
    for (const ArcSettings* a = &arc; a && !a->place.follows.empty(); a = arcById(a->place.follows)) ++depth;
    return depth;
}
}  // namespace

// Builds the music source with its calm and action tracks, and the display shown when the arc is
// completed. The link between them is track.completed: once its "completing" state plays, the clip
// wakes the banner and pays the first-arc reward. The returned track is needed later by
// addRunStartCue.
music& addArcMusic(kit::Scope& s, const ArcSettings& arc, SceneObject& canvas, RewardSystem& rewardSystem) {
    const ArcMusic tracks = arcMusic(arc.tracks.tune);
    // The source starts without a clip of its own; the two tracks are given to the music behaviour
    // below.
    SceneObject& m = s.add(kit::Node{.name = "Music", .audio = kit::Audio{.volume = arc.tracks.musicVolume, .loop = true}});
    m.add<MusicScript>().mix = arc.tracks.musicVolume;
    music& track = m.add<music>();
    track.relax = {tracks.calm};
    track.action = {tracks.action};

    // The holder stays active while the banner inside it is hidden. Its animator can therefore run
    // and switch the banner on by the path "CompletedBanner".
    UiRect& holder = s.add(ui::Rect{.name = "Completion", .anchor = ui::Anchor::Stretch, .order = 25,
                                    .children = {ui::Text{.name = "CompletedBanner", .at = {0, 120}, .box = {1000, 90},
                                                          .text = tr("ARC COMPLETED", "АРКА ПРОЙДЕНА"), .fontSize = 64,
                                                          .color = kBanner, .active = false}}},
                           &canvas);
    SceneObject& display = holder.object();
    // The first completion of an arc raises the player's level to the arc's depth on the map
    // (the first arc 1, the next ones 2, 3, 4): the banner's child wakes with the banner.
    SceneObject& raise = s.add(kit::Node{.name = "LevelUp"}, s.find("CompletedBanner", &display));
    raise.add<progress_set>().Progress = mapDepth(arc);
    // The reward sits on the holder, not on the banner, so it is active before the banner first
    // shows.
    Rewarding& first = addReward(display, rewardSystem, rewards::kFirstArc, rewards::kFirstArcUnits,
                                 rewards::kFirstArcAchievement);
    af::Animator& a = display.add<af::Animator>();
    AnimClip c = anim::clip(3, false);
    c.tracks.push_back(anim::track("CompletedBanner", AnimProperty::Active, {{0, 1}, {3, 0}}));
    // The banner overshoots to 1.1 at 0.25 s and settles at normal size by 0.4 s.
    anim::scaleXY(c, "CompletedBanner", {{0, 0.7f}, {0.25f, 1.1f}, {0.4f, 1}});
    Ref<Rewarding> reward(&first);
    Ref<RewardSystem> system(&rewardSystem);
    // Payment comes 0.2 s into the clip, after the key at 0 has shown the banner. Either object
    // may be gone by then, hence the two checks.
    c.events.push_back({0.2f, [reward, system] {
                            if (Rewarding* r = reward.get())
                                if (RewardSystem* sys = system.get()) payReward(*r, *sys);
                        }});
    a.addState("completing", std::move(c));
    track.completed = &a;
    return track;
}

// Builds the whole panel first, then finds its children by name to attach behaviours and clicks,
// and switches it off at the end. The lookups are used without a null check, so every name asked
// for here must exist among the children. The caller stores the returned object as the run's
// game-over panel.
SceneObject& addEndPanel(kit::Scope& s, SceneObject& canvas, Main& run) {
    // Button1 shares the place of TryCounter (both at 0, 28) and starts inactive, so the counter
    // is what shows at first.
    af::Image& panel = s.add(
        ui::Image{.name = "GameOver", .anchor = ui::Anchor::Stretch, .order = 20, .color = pal::kPanel,
                  .children = {
                      ui::Text{.name = "Title", .at = {0, 240}, .box = {800, 80}, .text = tr("GAME OVER", "ИГРА ОКОНЧЕНА"),
                               .fontSize = 64, .color = pal::kHostileLaser},
                      ui::Text{.name = "FinalScore", .at = {0, 175}, .box = {800, 60}, .text = same(""), .fontSize = 44},
                      ui::Text{.name = "BestScore", .at = {0, 125}, .box = {800, 44}, .text = same(""), .fontSize = 30,
                               .color = pal::kTextDim},
                      ui::Text{.name = "ModuleText", .at = {0, 75}, .box = {1000, 50}, .text = same(""), .fontSize = 32,
                               .color = pal::kTextDim},
                      ui::Text{.name = "TryCounter", .at = {0, 28}, .box = {400, 44}, .text = same(""), .fontSize = 30,
                               .color = pal::kTextDim},
                      ui::Text{.name = "TryLabel", .at = {-155, 28}, .box = {200, 44}, .text = tr("TRIES", "ПОПЫТКИ"),
                               .fontSize = 30, .color = pal::kTextDim, .align = TextAlign::Right},
                      ui::Text{.name = "SurvivalTime", .at = {-400, 28}, .box = {330, 44}, .text = same(""),
                               .fontSize = 30, .color = pal::kTextDim},
                      ui::Button{.name = "Button1", .at = {0, 28}, .box = {420, 60},
                                 .label = tr("100 TRIES: BACK TO THE MAP", "100 ПОПЫТОК: НА КАРТУ"), .fontSize = 26,
                                 .active = false},
                      ui::Button{.name = "RestartButton", .at = {0, -70}, .box = {340, 84}, .label = tr("RESTART", "ЗАНОВО"),
                                 .fontSize = 40},
                      ui::Button{.name = "MapButton", .at = {0, -170}, .box = {340, 84}, .label = tr("MAP", "КАРТА"),
                                 .fontSize = 40},
                      ui::Button{.name = "RewardButton", .at = {-400, -70}, .box = {330, 84},
                                 .label = tr("SCORE AGAIN FOR AN AD", "СЧЁТ ЕЩЁ РАЗ ЗА РЕКЛАМУ"), .fontSize = 22,
                                 .color = Color{0.15f, 0.45f, 0.25f, 0.95f}, .active = false},
                      // The sign-in paints the button's face black once connected: a frame keeps
                      // it reading as a button.
                      ui::Image{.name = "LeaderboardFrame", .at = {400, -70}, .box = {340, 94},
                                .color = Color{0.45f, 0.55f, 0.8f, 1}, .raycast = false},
                      ui::Button{.name = "LeaderboardButton", .at = {400, -70}, .box = {330, 84},
                                 .label = tr("LEADERBOARD", "РЕКОРДЫ"), .fontSize = 30, .color = kGreyedButton},
                  }},
        &canvas);
    SceneObject& p = panel.object();

    scoreCount& final = s.find("FinalScore", &p)->add<scoreCount>();
    s.ref(final.textComponent, "FinalScore", &p);
    // The prefix is the one text of the panel that the behaviour holds: the language picks it here.
    final.Text = englishInForce() ? "SCORE " : "СЧЁТ ";

    Stats& best = s.find("BestScore", &p)->add<Stats>();
    s.ref(best.Crashes, "BestScore", &p);
    best.ENG = "BEST ";
    best.RUS = "РЕКОРД ";

    s.find("TryCounter", &p)->add<crashes>().label = s.find("TryLabel", &p);
    s.find("SurvivalTime", &p)->add<SurvivalTime>();

    // The award reads the score once the run has rounded it: the panel wakes then.
    ModuleGet& award = p.add<ModuleGet>();
    award.chance = 20;
    award.Min = 10;
    award.Max = 1e9f;
    award.moduleMin = 0;
    award.moduleMax = 9;
    s.ref(award.text, "ModuleText", &p);
    award.TextColor = pal::kAward;
    p.add<LeaderBoardUpdate>().leaderboardId = rewards::kLeaderboard;
    p.add<winning>();
    p.add<TryTally>();
    // The button starts inactive and AdCheck holds it; its click, wired below, goes to the run
    // controller.
    AdCheck& check = p.add<AdCheck>();
    s.ref(check.UnitsRewardButton, "RewardButton", &p);

    SceneObject& lb = *s.find("LeaderboardButton", &p);
    SignIn& signIn = lb.add<SignIn>();
    signIn.Leaderboard = &lb;
    signIn.GrayColor = kGreyedButton;
    lb.get<Button>()->onClick.push_back(calls(signIn, &SignIn::OpenLeaderBoard));

    // The click goes to the Main passed in, so it must be the controller of the same scene as the
    // panel.
    s.find("RewardButton", &p)->get<Button>()->onClick.push_back(calls(run, &Main::reward));

    SceneObject& restart = *s.find("RestartButton", &p);
    restart_game& again = restart.add<restart_game>();
    restart.get<Button>()->onClick.push_back(calls(again, &restart_game::RestartArc));
    // Both buttons lead to the same scene, and each carries a fastRestard of its own as the target
    // of its click.
    for (const char* name : {"MapButton", "Button1"}) {
        SceneObject& b = *s.find(name, &p);
        fastRestard& back = b.add<fastRestard>();
        back.room = kMapIndex;
        b.get<Button>()->onClick.push_back(calls(back, &fastRestard::Reload));
    }
    // The main key restarts and the back key goes to the map, the same as clicking those two
    // buttons.
    UiGroup& group = p.add<UiGroup>();
    group.main = restart.get<Button>();
    group.back = s.find("MapButton", &p)->get<Button>();
    p.add<DeathBeat>();
    // Switched off only after all lookups and wiring are done.
    p.setActive(false);
    return p;
}

// The two parts are independent: the ads node depends on arc.ads, the file reward on
// arc.hidesFile. An arc with neither flag gets nothing from this call.
void addRunLoadout(kit::Scope& s, const ArcSettings& arc, RewardSystem& popup) {
    if (arc.ads) s.add(kit::Node{.name = "AdsManager"}).add<AppodealManager>();
    if (!arc.hidesFile) return;
    // The first file ever downloaded pays its reward the moment the download completes.
    SceneObject& cue = s.add(kit::Node{.name = "FileReward"});
    Rewarding& reward = addReward(cue, popup, rewards::kFirstFile, rewards::kFirstFileUnits, rewards::kFirstFileAchievement);
    // RaisedCue is given just a key and a callback; what to pay stays in the lambda below.
    RaisedCue& raised = cue.add<RaisedCue>();
    raised.key = keys::kFiles;
    Ref<Rewarding> rewardRef(&reward);
    Ref<RewardSystem> popupRef(&popup);
    raised.then = [rewardRef, popupRef] {
        if (Rewarding* r = rewardRef.get())
            if (RewardSystem* p = popupRef.get()) payReward(*r, *p);
    };
}

// Needs the controller and the music track, so it comes after both have been built.
RunStartCue& addRunStartCue(kit::Scope& s, Main& run, music& track) {
    RunStartCue& cue = s.add(kit::Node{.name = "RunStart"}).add<RunStartCue>();
    cue.run = &run;
    cue.track = &track;
    return cue;
}

}  // namespace af
