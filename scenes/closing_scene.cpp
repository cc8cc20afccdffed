/*
 * Builds the closing scene: a title, four lines that fade in one after another, a button to the
 * map, the boss's reward and quiet music. One clip on the canvas drives it all, revealing the text
 * and paying the reward through an event. The text objects and the clip are tied by name and by
 * the count of four.
 */
#include "scenes/closing_scene.h"

#include "loadout/music.h"
#include "loadout/stats.h"
#include "loadout/units.h"
#include "scenes/anim_kit.h"
#include "scenes/arc_music.h"
#include "scenes/kit.h"
#include "scenes/palette.h"
#include "scenes/run_loadout.h"
#include "scenes/screen_kit.h"
#include "shell/store_writers.h"
#include "terminal/settings.h"

namespace af {

namespace {

namespace ui = kit::ui;
// Scene index of the map, given to the button's `fastRestard` as its room.
constexpr int kMapIndex = 10;
constexpr int kFinalLevel = 5;

// The closing lines come one after another.
AnimClip storyClip() {
    // Paths are relative to the canvas, which carries the animator. The lines start to fade in at
    // 0.5, 2.5, 4.5 and 6.5 s and take a second each, so the last is fully lit at 7.5 s.
    AnimClip c = anim::clip(9, false);
    const char* lines[] = {"Line1", "Line2", "Line3", "Line4"};
    for (int i = 0; i < 4; ++i) {
        const float at = 0.5f + 2.0f * static_cast<float>(i);
        // The middle key holds alpha at 0 until the line's turn; without it the fade would stretch
        // from 0 s to `at` + 1.
        c.tracks.push_back(anim::track(std::string("Story/") + lines[i], AnimProperty::ColorA, {{0, 0}, {at, 0}, {at + 1, 1}}));
    }
    c.tracks.push_back(anim::track("MapButton", AnimProperty::Active, {{0, 0}, {8.5f, 1}}));
    return c;
}

}  // namespace

// The popup is created early because both the reward and the clip's event need it.
void buildClosingScene(Engine& e) {
    kit::Scope s(e);
    screen::camera(s);
    SceneObject& canvas = screen::canvas(s);
    RewardSystem& popup = addRewardPopup(s, canvas);
    // The end of the road is the last level of the map's row.
    s.add(kit::Node{.name = "LevelUp"}).add<progress_set>().Progress = kFinalLevel;

    s.add(ui::Text{.name = "Title", .at = {0, 250}, .box = {1100, 110}, .text = tr("CONNECTION CLOSED", "СОЕДИНЕНИЕ ЗАКРЫТО"),
                   .fontSize = 76, .color = palette::kAvatar},
          &canvas);
    // Adding a line also means extending the name list and loop in storyClip and the loop below,
    // which all count to four.
    const TextPair lines[] = {
        tr("The screen at the end of the corridor went dark.", "Экран в конце коридора погас."),
        tr("Every arc you flew is written to the log.", "Каждая пройденная арка записана в журнал."),
        tr("ZIKU has nothing left to install.", "ZIKU больше нечего устанавливать."),
        tr("But the map is still there. So are the records.", "Но карта всё ещё здесь. И рекорды тоже."),
    };
    UiRect& story = s.add(ui::Rect{.name = "Story", .at = {0, 40}, .box = {1100, 300}}, &canvas);
    for (int i = 0; i < 4; ++i) {
        af::Text& t = s.add(ui::Text{.name = "Line" + std::to_string(i + 1), .at = {0, 105 - 62.0f * static_cast<float>(i)},
                                     .box = {1100, 56}, .text = lines[i], .fontSize = 34, .color = palette::kText},
                            &story.object());
        // The lines start transparent, the same value as the clip's first key, so they don't show
        // before the clip takes over.
        t.color.a = 0;
    }
    Button& back = s.add(ui::Button{.name = "MapButton", .at = {0, -230}, .box = {360, 90},
                                    .label = tr("BACK TO THE MAP", "НА КАРТУ"), .fontSize = 36, .active = false},
                         &canvas);
    fastRestard& toMap = back.object().add<fastRestard>();
    toMap.room = kMapIndex;
    back.onClick.push_back(calls(toMap, &fastRestard::Reload));

    // The animator belongs on the canvas because its clip reaches both "Story" and "MapButton",
    // which are children of it.
    af::Animator& a = canvas.add<af::Animator>();
    AnimClip c = storyClip();
    SceneObject& finale = s.add(kit::Node{.name = "Finale"});
    finale.add<winning>();
    Rewarding& boss = addReward(finale, popup, rewards::kBoss, rewards::kBossUnits, rewards::kBossAchievement);
    Ref<Rewarding> bossRef(&boss);
    Ref<RewardSystem> systemRef(&popup);
    // The reward is paid one second in, without waiting for the text or the button. Both Refs are
    // copied into the callback and checked, and nothing is paid if either object is gone.
    c.events.push_back({1, [bossRef, systemRef] {
                            if (Rewarding* r = bossRef.get())
                                if (RewardSystem* sys = systemRef.get()) payReward(*r, *sys);
                        }});
    // The clip is moved away here, so its event has to be added before this line.
    a.addState("story", std::move(c));
    a.setDefaultState("story");

    // The calm track of the boss arc, softly.
    ArcTune tune{41, true, 148, 10, 3};
    SceneObject& m = s.add(kit::Node{.name = "Music",
                                     .audio = kit::Audio{.clip = arcMusic(tune).calm, .volume = 0.45f, .loop = true,
                                                         .playOnAwake = true}});
    // Repeats the source's volume of 0.45 above; the two values should change together.
    m.add<MusicScript>().mix = 0.45f;
}

}  // namespace af
