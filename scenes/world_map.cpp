/*
 * Builds the map scene out of the arc table: a camera and world pieces at the back, then one
 * canvas with the arc buttons, the panel of the chosen arc, upgrades, progress, messages and the
 * terminal. A click on an arc button writes that arc into the shared ArcInfo_Script, and the panel
 * then shows it and offers to buy or play it. The panel has to exist before the arc buttons, which
 * keep references to its behaviour and its name text. Lambdas stored in buttons hold Ref handles
 * and test them before use. What must outlast the scene, such as the second act or a branch's
 * permission, goes to the stored preferences.
 */
#include "scenes/world_map.h"

#include <string>
#include <vector>

#include "loadout/abilities.h"
#include "loadout/units.h"
#include "scenes/anim_kit.h"
#include "scenes/arcs.h"
#include "scenes/kit.h"
#include "platform/store/store.h"
#include "scenes/reset_control.h"
#include "scenes/run_sounds.h"
#include "scenes/settings_kit.h"
#include "scenes/settings_screen.h"
#include "shell/glitch.h"
#include "shell/store_writers.h"
#include "state/keys.h"
#include "terminal/arc_map.h"
#include "terminal/console.h"
#include "terminal/files.h"
#include "terminal/level_labels.h"
#include "terminal/map_looks.h"
#include "shell/language.h"
#include "terminal/settings.h"

namespace af {

namespace {

namespace ui = kit::ui;
namespace pal = palette;

// Used for the bars between arcs and also as the starting colour of the completion strip on an arc
// button.
constexpr Color kLink{0.3f, 0.45f, 0.8f, 0.6f};
constexpr Color kLocked{0.16f, 0.16f, 0.28f, 0.95f};
constexpr Color kOpenArc{0.12f, 0.3f, 0.55f, 0.95f};
// kFull, kHalf and kOff are the three faces of the quick-settings buttons; FAST_SETTINGS takes
// them as C1, C3 and C2.
constexpr Color kFull{0.1f, 0.5f, 0.3f, 0.95f};
constexpr Color kHalf{0.55f, 0.4f, 0.08f, 0.95f};
constexpr Color kOff{0.35f, 0.08f, 0.12f, 0.95f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kForSale{0.3f, 0.24f, 0.1f, 0.95f};
constexpr Color kCompletedArc{0.1f, 0.38f, 0.42f, 0.95f};
constexpr Color kOwnedNote{0.5f, 0.95f, 0.6f, 1};

// The branch code doubles as the scene tag. An arc's button, its name label and the link leading
// to it all carry it, so a whole branch can be reached by one tag; arcs without a code get the
// untagged value.
std::string tagOf(const ArcSettings& a) { return a.branch.code.empty() ? tags::kUntagged : a.branch.code; }

// The object is active from time 0 so that the scaling can be seen, and the Active track takes its
// final value just at the end. popClip(1, 0, false) therefore shrinks a label for 0.18 s and only
// then switches it off, while popClip(0, 1, true) grows it and leaves it on.
kit::Clip popClip(float from, float to, bool active) {
    AnimClip c = anim::clip(0.18f, false);
    c.tracks.push_back(anim::track("", AnimProperty::Active, {{0, 1}, {0.18f, active ? 1.0f : 0.0f}}));
    anim::scaleXY(c, "", {{0, from}, {0.18f, to}});
    return kit::share(std::move(c));
}

// The buy control's shake when the units fall short.
kit::Clip shakeClip() {
    AnimClip c = anim::clip(0.36f, false);
    // The swings get smaller, 14, 10, then 4, and end on 0. That is BuyButton's own x inside
    // Actions, so the button comes to rest where it was laid out.
    c.tracks.push_back(anim::track("", AnimProperty::PosX,
                                   {{0, 0}, {0.06f, -14}, {0.12f, 14}, {0.18f, -10}, {0.24f, 10}, {0.3f, -4}, {0.36f, 0}}));
    return kit::share(std::move(c));
}

// The panel's price in red for a moment, back to its own colour.
kit::Clip priceFlash() {
    AnimClip c = anim::clip(1.2f, false);
    // The end colour is written here as pal::kText and not read from the text, so a status text
    // given another colour would still leave the flash in pal::kText.
    anim::fadeColor(c, "", pal::kHostileLaser, pal::kText, 0.4f, 0.8f);  // red before, held
    return kit::share(std::move(c));
}

// A thin bar from one arc button to the next.
void link(kit::Scope& s, SceneObject& map, Vec2 from, Vec2 to, const std::string& tag, const std::string& name) {
    // Bars are placed by their centre, hence the midpoint. Their width is dx as it stands, so `to`
    // has to lie to the right of `from`; dy may have either sign.
    const Vec2 mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    const float dx = to.x - from.x, dy = to.y - from.y;
    // Two arcs at the same height need a single bar: from x -200 to x 0 it is 200 wide and centred
    // on -100. The exact comparison works for heights written alike in the table.
    if (dy == 0) {
        s.add(ui::Image{.name = name, .at = mid, .box = {dx, 4}, .color = kLink, .raycast = false, .tag = tag}, &map);
        return;
    }
    // An elbow: along x at the start's height, then along y.
    s.add(ui::Image{.name = name, .at = {to.x, mid.y}, .box = {4, dy < 0 ? -dy : dy}, .color = kLink,
                    .raycast = false, .tag = tag},
          &map);
    // For a link from (0, 100) to (200, -50), the upright stands at x 200, centred on y 25 and 150
    // high, and this run lies at y 100, centred on x 100 and 200 wide. They meet in the corner at
    // (200, 100).
    s.add(ui::Image{.name = name + "Run", .at = {(from.x + to.x) / 2, from.y}, .box = {dx, 4}, .color = kLink,
                    .raycast = false, .tag = tag},
          &map);
}

// What the rest of the scene needs from the finished panel. The pointer does not own the
// behaviour, which lives on the ArcInfo object.
struct Panel {
    ArcInfo_Script* info;
};

// The panel is built in two layers. ArcInfoRoot stays active and carries the animator, while
// ArcInfo below it is what the states show and hide; an animator on ArcInfo itself would be
// switched off along with it. The buttons and behaviours follow, then the white screen that the
// play button needs.
Panel arcPanel(kit::Scope& s, SceneObject& canvas) {
    UiRect& root = s.add(ui::Rect{.name = "ArcInfoRoot", .anchor = ui::Anchor::Stretch, .order = 20,
                                  .animator = kit::Animator{}},
                         &canvas);
    // The states act on the panel below the animator's object, so they are made here.
    Animator& rootAnim = *root.object().get<Animator>();
    {
        // Opening switches the panel on at once and grows it from 0.85 of its size to full size in
        // 0.2 s.
        AnimClip open = anim::clip(0.2f, false);
        open.tracks.push_back(anim::track("ArcInfo", AnimProperty::Active, {{0, 1}}));
        anim::scaleXY(open, "ArcInfo", {{0, 0.85f}, {0.2f, 1}});
        rootAnim.addState("Open_ArcInfo", std::move(open));
        // Closing has no motion: a single key at time 0 switches the panel off, and the clip is
        // just long enough to have a length.
        AnimClip close = anim::clip(0.01f, false);
        close.tracks.push_back(anim::track("ArcInfo", AnimProperty::Active, {{0, 0}}));
        rootAnim.addState("Close_ArcInfo", std::move(close));
    }
    // The names and the nesting given here are spelled out again in the find and ref paths further
    // down, so a renamed child needs its paths changed too. ArcInfoName is not used in this
    // function; the arc buttons look it up to write the arc's name.
    SceneObject& panel =
        s.add(ui::Image{.name = "ArcInfo", .at = {480, 20}, .box = {290, 400}, .color = Color{0.05f, 0.07f, 0.16f, 1}, .active = false,
                        .children = {
                            ui::Text{.name = "ArcInfoTitle", .at = {0, 165}, .box = {260, 36},
                                     .text = tr("ARC", "АРКА"), .fontSize = 22, .color = pal::kTextDim},
                            ui::Text{.name = "ArcInfoName", .at = {0, 128}, .box = {260, 44}, .text = same(""),
                                     .fontSize = 30},
                            ui::Text{.name = "ArcInfoID", .at = {0, 98}, .box = {260, 22}, .text = same(""),
                                     .fontSize = 16, .color = pal::kTextDim},
                            ui::Text{.name = "ArcInfoScoreTitle", .at = {0, 70}, .box = {260, 30},
                                     .text = tr("BEST SCORE", "РЕКОРД"), .fontSize = 20, .color = pal::kTextDim},
                            ui::Text{.name = "ArcInfoScore", .at = {0, 40}, .box = {260, 40}, .text = same("0"),
                                     .fontSize = 32, .color = pal::kAward},
                            ui::Text{.name = "ArcInfoStatusTitle", .at = {0, 6}, .box = {260, 30},
                                     .text = tr("STATUS", "СТАТУС"), .fontSize = 20, .color = pal::kTextDim},
                            ui::Text{.name = "ArcInfoStatus", .at = {0, -26}, .box = {260, 40}, .text = same(""),
                                     .fontSize = 28,
                                     .animator = kit::Animator{.states = {{"Refused", priceFlash()}}}},
                            ui::Rect{.name = "Actions", .at = {0, -110}, .box = {240, 80},
                                     .animator = kit::Animator{}},
                            ui::Button{.name = "CloseInfo", .anchor = ui::Anchor::TopRight, .at = {-26, -24},
                                       .box = {44, 40}, .label = same("×"), .fontSize = 28},
                        }},
              &root.object())
            .object();
    // The result of find is used without a test, here and below, because the paths name children
    // created just before. The close button also becomes the group's back button.
    panel.add<UiGroup>().back = s.find("Canvas/ArcInfoRoot/ArcInfo/CloseInfo")->get<Button>();
    SceneObject& actions = *s.find("Canvas/ArcInfoRoot/ArcInfo/Actions");
    // Buy and play lie on the same spot inside Actions, and the two states made below decide which
    // of them is shown.
    Button& buy = s.add(ui::Button{.name = "BuyButton", .box = {220, 70}, .label = tr("BUY", "КУПИТЬ"), .fontSize = 34,
                                   .color = Color{0.5f, 0.35f, 0.1f, 0.95f}},
                        &actions);
    // The shake gets an animator on the button itself. The one on Actions is busy with choosing
    // between the two buttons, so a refusal does not disturb that choice.
    buy.object().add<Animator>().addState("Refused", shakeClip());
    Button& play = s.add(ui::Button{.name = "PlayButton", .box = {220, 70}, .label = tr("PLAY", "ИГРАТЬ"),
                                    .fontSize = 34, .color = Color{0.1f, 0.45f, 0.3f, 0.95f}},
                         &actions);
    // Actions received an empty animator with the panel. Its states are added here, once both
    // buttons exist under the names the tracks use.
    Animator& actionAnim = *actions.get<Animator>();
    // Both states set both buttons, so the outcome does not depend on which one was visible
    // before.
    AnimClip toPlay = anim::clip(0.01f, false);
    toPlay.tracks.push_back(anim::track("BuyButton", AnimProperty::Active, {{0, 0}}));
    toPlay.tracks.push_back(anim::track("PlayButton", AnimProperty::Active, {{0, 1}}));
    actionAnim.addState("PLAYBUTTON", std::move(toPlay));
    AnimClip toBuy = anim::clip(0.01f, false);
    toBuy.tracks.push_back(anim::track("BuyButton", AnimProperty::Active, {{0, 1}}));
    toBuy.tracks.push_back(anim::track("PlayButton", AnimProperty::Active, {{0, 0}}));
    actionAnim.addState("OPENBUTTON", std::move(toBuy));

    // One ArcInfo_Script serves all the arcs. The arc buttons, the buy handler and the play button
    // share this object, so it holds the choice they all act on.
    ArcInfo_Script& info = panel.add<ArcInfo_Script>();
    info.PlayButtonAnim = &actionAnim;
    info.ArcInfoAnim = &rootAnim;
    info.Play = true;
    s.ref(info.ID_TextComp, "Canvas/ArcInfoRoot/ArcInfo/ArcInfoID");
    s.ref(info.LocalScore_TextComp, "Canvas/ArcInfoRoot/ArcInfo/ArcInfoScore");
    s.ref(info.Status_TextComp, "Canvas/ArcInfoRoot/ArcInfo/ArcInfoStatus");

    // A refusal has two parts on two objects: the buy button shakes and the status text flashes.
    // Both animators name the state "Refused", and the behaviour is given one reference to each.
    BuyRefusal& refusal = panel.add<BuyRefusal>();
    refusal.arcInfo = &info;
    refusal.Shake = buy.object().get<Animator>();
    refusal.PriceFlash = s.find("Canvas/ArcInfoRoot/ArcInfo/ArcInfoStatus")->get<Animator>();
    // The click handler is kept by the button and runs long after this function has returned, so
    // it captures Ref handles by value and asks them for the object at each click.
    Ref<ArcInfo_Script> infoRef(&info);
    Ref<BuyRefusal> refusalRef(&refusal);
    // The panel reads the purchase at once: its view is written again after the buy.
    buy.onClick.push_back([infoRef, refusalRef] {
        // A true result from Check ends the click here, and neither BuyArc nor ViewInfo runs.
        // Without a BuyRefusal the purchase goes straight on.
        if (BuyRefusal* r = refusalRef.get())
            if (r->Check()) return;
        if (ArcInfo_Script* i = infoRef.get()) {
            i->BuyArc();
            i->ViewInfo();
        }
    });
    Ref<Animator> rootRef(&rootAnim);
    // The handler plays the close state and does not clear the panel's active flag itself, so the
    // root animator remains the one place that shows and hides the panel. The backdrop of the map
    // closes it in the same way.
    s.find("Canvas/ArcInfoRoot/ArcInfo/CloseInfo")->get<Button>()->onClick.push_back([rootRef] {
        if (Animator* a = rootRef.get()) a->play("Close_ArcInfo");
    });

    // The white screen that an arc's start fades in over everything.
    Image& white = s.add(ui::Image{.name = "WhiteScreen", .anchor = ui::Anchor::Stretch, .order = 200,
                                   .color = {1, 1, 1, 0}, .raycast = false},
                         &canvas);
    // The white image covers the canvas at order 200 and waits there fully clear. Its raycast is
    // off for that reason, as it would otherwise take the clicks meant for the map below.
    AnimClip fade = anim::clip(0.35f, false);
    fade.tracks.push_back(anim::track("", AnimProperty::ColorA, {{0, 0}, {0.35f, 1}}));
    Animator& wa = white.object().add<Animator>();
    // The fade runs on real time, so a changed time scale can neither slow it nor stop it.
    wa.unscaledTime = true;
    wa.addState("turn_on_whitescreeen", std::move(fade));

    // The play button gets the same ArcInfo_Script that the arc buttons write to, so it acts on
    // the arc chosen last, and the white screen as its Loading object.
    PlayButton& pb = play.object().add<PlayButton>();
    pb.arcInfo = &info;
    pb.Loading = &white.object();
    play.onClick.push_back(calls(pb, &PlayButton::Play));
    return {&info};
}

// Goes through the arc table three times: for the links, for the buttons with all that belongs to
// them, and for the branch deleters. Links run from centre to centre and are created before the
// buttons that cover their ends.
void mapButtons(kit::Scope& s, SceneObject& canvas, ArcInfo_Script& info) {
    SceneObject& map = s.add(ui::Rect{.name = "Map", .anchor = ui::Anchor::Stretch, .order = 5}, &canvas).object();
    // A single anim_back on the map serves all the name labels; the arc buttons and the backdrop
    // call its CloseAll.
    anim_back& back = map.add<anim_back>();

    // Made once and shared by all the labels: show grows from nothing to full size, and hide
    // shrinks back and switches the label off at the end.
    const kit::Clip show = popClip(0, 1, true), hide = popClip(1, 0, false);
    for (const ArcSettings& a : arcTable()) {
        // An arc that follows none is the start of a line and has no link leading to it.
        if (!a.place.follows.empty()) {
            // The result is used at once, so place.follows has to name an arc that is in the
            // table.
            const ArcSettings* prev = arcById(a.place.follows);
            link(s, map, prev->place.at, a.place.at, tagOf(a), "Link_" + a.id);
        }
    }
    for (const ArcSettings& a : arcTable()) {
        const std::string tag = tagOf(a);
        // The same condition as for the links: an arc with nothing before it is open from the
        // start. The others begin with the locked colour and with IsOpened false.
        const bool open = a.place.follows.empty();
        Button& b = s.add(ui::Button{.name = "Arc_" + a.id, .at = a.place.at, .box = {180, 80},
                                     .color = open ? kOpenArc : kLocked, .tag = tag},
                          &map);
        // The name in the language in force reads first; the ID, which the terminal and the
        // files use, sits small in the corner; the line below says what the arc is to you.
        s.add(ui::Text{.name = "Label", .anchor = ui::Anchor::Stretch, .at = {0, 10}, .box = {-14, -30},
                       .text = a.place.name, .fontSize = 22, .color = pal::kButtonText, .minFontSize = 12},
              &b.object());
        s.add(ui::Text{.name = "ArcId", .anchor = ui::Anchor::TopLeft, .at = {51, -10}, .box = {90, 14},
                       .text = same(a.id), .fontSize = 12,
                       .color = pal::kTextDim, .align = TextAlign::Left, .minFontSize = 8},
              &b.object());
        Text& note = s.add(ui::Text{.name = "Note", .anchor = ui::Anchor::Bottom, .at = {0, 20}, .box = {166, 20},
                                    .text = same(""), .fontSize = 15, .color = pal::kTextDim, .minFontSize = 9},
                           &b.object());
        // Names open above the top row and below the bottom one, clear of the links.
        const float nameY = a.place.at.y > 100 ? a.place.at.y + 62 : a.place.at.y - 62;
        // The button is 80 high and the label 34, so an offset of 62 leaves 62 - 40 - 17 = 5 units
        // between them. An arc at y 150 has its name at 212, one at y 0 has it at -62, and one at
        // exactly 100 counts as low and has it at 38.
        Text& label = s.add(ui::Text{.name = "Name_" + a.id, .at = {a.place.at.x, nameY},
                                     .box = {220, 34}, .order = 2, .text = a.place.name, .fontSize = 22,
                                     .color = pal::kAward, .tag = tag,
                                     .animator = kit::Animator{.states = {{"Show_lvlname", show},
                                                                          {"Close_lvlname", hide}}}},
                            &map);
        // The label starts active but at scale zero, so it is not seen until its first
        // Show_lvlname, whose clip begins at the same scale and causes no jump.
        label.object().setLocalScale({0, 0, 1});
        anim_lvl& lvl = label.object().add<anim_lvl>();

        // The look is given a face colour and a note colour for each of four cases: locked, for
        // sale, owned and completed. The colours are chosen here, so a change of palette does not
        // touch the behaviour.
        ArcButtonLook& look = b.object().add<ArcButtonLook>();
        look.ID = a.id;
        look.Cost = a.place.price;
        look.Face = b.object().get<Image>();
        look.Note = &note;
        look.LockedColor = kLocked;
        look.ForSaleColor = kForSale;
        look.OwnedColor = kOpenArc;
        look.CompletedColor = kCompletedArc;
        look.LockedNote = pal::kTextDim;
        look.ForSaleNote = pal::kAward;
        look.OwnedNote = kOwnedNote;
        look.CompletedNote = pal::kText;

        InfoSet& set = b.object().add<InfoSet>();
        // A strip along the button's foot turns white once the arc is completed; the
        // button itself keeps its colour so that its label stays readable.
        set.LvlColor = &s.add(ui::Image{.name = "Completion", .anchor = ui::Anchor::Bottom, .at = {0, 3},
                                        .box = {180, 6}, .color = kLink, .raycast = false},
                              &b.object());
        // ID and price come from the same table row as those given to ArcButtonLook, so what the
        // button shows and what its click passes on cannot disagree.
        set.ID = a.id;
        set.arcInfo = &info;
        set.IsOpened = open;
        set.Cost = a.place.price;

        Ref<InfoSet> setRef(&set);
        Ref<anim_lvl> lvlRef(&lvl);
        Ref<anim_back> backRef(&back);
        Ref<ArcInfo_Script> infoRef(&info);
        // The text belongs to the panel built by arcPanel, so that function must have run by now:
        // the result of find is used without a test.
        Ref<Text> nameRef(s.find("Canvas/ArcInfoRoot/ArcInfo/ArcInfoName")->get<Text>());
        // Both languages are copied into the handler and inForce picks one at the click, so a
        // language changed while the map is open shows up with the next arc chosen.
        const TextPair name = a.place.name;
        // The order matters twice. CloseAll comes before Opening, or it would also close the label
        // just opened, and SetInfo comes before ViewInfo, which shows what was set. Each handle is
        // tested on its own, so a missing object drops one step and the others still run.
        b.onClick.push_back([setRef, lvlRef, backRef, infoRef, nameRef, name] {
            if (anim_back* k = backRef.get()) k->CloseAll();
            if (anim_lvl* l = lvlRef.get()) l->Opening();
            if (InfoSet* i = setRef.get()) i->SetInfo();
            if (ArcInfo_Script* p = infoRef.get()) p->ViewInfo();
            if (Text* t = nameRef.get()) t->text = inForce(name);
        });
    }
    // One deleter per branch code; the rules say which branches the terminal may delete.
    for (const ArcSettings& a : arcTable()) {
        // Arcs without a branch code share the untagged value with other objects, so they must not
        // get a deleter that works by tag.
        if (a.branch.code.empty()) continue;
        SceneObject& d = s.add(kit::Node{.name = "Branch_" + a.branch.code});
        // The same string that tagOf gave to the branch's buttons, labels and links.
        d.add<branch_deleter>().LvlTag = a.branch.code;
    }
}

// The quick-settings panel and the post-processing switch, bottom right.
void quickSettings(kit::Scope& s, SceneObject& canvas, SceneObject& glow) {
    // The box anchors the whole group to the bottom right corner, so its buttons are placed
    // relative to the box and move with it.
    SceneObject& box = s.add(ui::Rect{.name = "QuickSettings", .anchor = ui::Anchor::BottomRight, .at = {-190, 95},
                                      .box = {360, 170}, .order = 10},
                             &canvas)
                           .object();
    Button& music = s.add(ui::Button{.name = "MusicButton", .at = {-120, 30}, .box = {110, 60},
                                     .label = tr("MUSIC", "МУЗЫКА"), .fontSize = 22},
                          &box);
    Button& sound = s.add(ui::Button{.name = "SoundButton", .at = {0, 30}, .box = {110, 60},
                                     .label = tr("SOUND", "ЗВУК"), .fontSize = 22},
                          &box);
    // Made without a label of its own because two texts share its face: the caption at the top and
    // the level in force at the bottom.
    Button& gfx = s.add(ui::Button{.name = "GraphicsButton", .at = {120, 30}, .box = {110, 60}}, &box);
    s.add(ui::Text{.name = "Label", .anchor = ui::Anchor::Top, .at = {0, -17}, .box = {100, 26},
                   .text = tr("GRAPHICS", "ГРАФИКА"), .fontSize = 18, .color = pal::kButtonText, .minFontSize = 9},
          &gfx.object());
    // The colour alone did not say which level is in force.
    Text& level = s.add(ui::Text{.name = "GraphicsLevel", .anchor = ui::Anchor::Bottom, .at = {0, 16}, .box = {100, 20},
                                 .text = same(""), .fontSize = 14, .color = pal::kTextDim, .minFontSize = 9},
                        &gfx.object());
    gfx.object().add<GraphicsLevelLabel>().Label = &level;
    // One behaviour on the box looks after the three buttons. It is given their images, so that it
    // can show a state by colour, and their clicks call its three switch methods.
    FAST_SETTINGS& fast = box.add<FAST_SETTINGS>();
    fast.MusicImage = music.object().get<Image>();
    fast.SoundImage = sound.object().get<Image>();
    fast.GraphicImage = gfx.object().get<Image>();
    // The order is full, off, half and not a falling scale; swapping C2 and C3 would show the
    // wrong state.
    fast.C1 = kFull;
    fast.C2 = kOff;
    fast.C3 = kHalf;
    music.onClick.push_back(calls(fast, &FAST_SETTINGS::MusicSwitch));
    sound.onClick.push_back(calls(fast, &FAST_SETTINGS::SoundSwitch));
    gfx.onClick.push_back(calls(fast, &FAST_SETTINGS::GraphicSwitch));

    Button& post = s.add(ui::Button{.name = "PostProcessingButton", .at = {0, -45}, .box = {350, 50},
                                    .label = same("PostProcessing: Yes"), .fontSize = 20},
                         &box);
    // The switch is handed the Glow node in the world, not the camera's PostEffect, which belongs
    // to the graphics preset set up by addSettings.
    graphics& sw = post.object().add<graphics>();
    sw.graphicsObj = &glow;
    // The button's own label is handed over as well, since the text names the state and has to
    // change with it.
    sw.TextComponent = post.object().getInChildren<Text>(true);
    post.onClick.push_back(calls(sw, &graphics::Switch));

}

// Upgrades of the runs' values and the two abilities, bottom centre.
void upgrades(kit::Scope& s, SceneObject& canvas) {
    // Two rows of buttons, each made from a small local table: upgrades with a level and a cost on
    // top, abilities unlocked for a single price below. A new entry needs a table row and a free
    // x.
    SceneObject& box = s.add(ui::Rect{.name = "Upgrades", .anchor = ui::Anchor::Bottom, .at = {-40, 80},
                                      .box = {420, 170}, .order = 10},
                             &canvas)
                           .object();
    s.add(ui::Text{.name = "UpgradesTitle", .at = {0, 68}, .box = {420, 30},
                   .text = tr("UPGRADES", "УЛУЧШЕНИЯ"), .fontSize = 20, .color = pal::kTextDim},
          &box);
    struct Upgrade {
        const char* name;  // the stored value it raises
        TextPair label;
        float price;
        float x;
    };
    // Buttons 200 wide at x -105 and 105 leave a gap of 10 between them and reach from -205 to
    // 205, just inside the box of 420. The names are keys of stored values and not display text,
    // so a changed name would lose touch with what is already saved.
    for (const Upgrade& u : {Upgrade{"delay_addon", tr("SHOT DELAY", "ВЫСТРЕЛЫ"), 100, -105},
                             Upgrade{"AdditionalChance", tr("FILE CHANCE", "ШАНС ФАЙЛА"), 150, 105}}) {
        Button& b = s.add(ui::Button{.name = std::string("Upgrade_") + u.name, .at = {u.x, 22}, .box = {200, 56},
                                     .label = u.label, .fontSize = 18},
                          &box);
        // Three texts share the button's face. The label moves to the top left, which leaves the
        // bottom left corner to the level and the bottom right to the cost.
        Text& label = *b.object().getInChildren<Text>(true);
        label.align = TextAlign::TopLeft;
        Text& level = s.add(ui::Text{.name = "Level", .anchor = ui::Anchor::Stretch, .box = {-16, -8}, .text = same(""),
                                     .fontSize = 18, .color = pal::kTextDim, .align = TextAlign::BottomLeft},
                            &b.object());
        Text& cost = s.add(ui::Text{.name = "Cost", .anchor = ui::Anchor::Stretch, .box = {-16, -8}, .text = same(""),
                                    .fontSize = 20, .color = pal::kAward, .align = TextAlign::BottomRight},
                           &b.object());
        AbilityButton& a = b.object().add<AbilityButton>();
        a.AbilityName = u.name;
        // The table price goes in twice, as the default and as the cost to begin with, so the two
        // start out equal.
        a.AbilityCostDefault = u.price;
        a.AbilityCost = u.price;
        a.AbilityLevelText = &level;
        a.AbilityCostText = &cost;
        b.onClick.push_back(calls(a, &AbilityButton::LvlUp));
    }
    struct Unlock {
        const char* name;
        TextPair label;
        int level;
        float price;
        float x;
    };
    // Level is the number handed to AbilityUnlock, 1 for the laser and 2 for the shield. Unlike
    // the upgrades, these buttons use the table name as their object name with no prefix.
    for (const Unlock& u : {Unlock{"UnlockLaser", tr("LASER", "ЛАЗЕР"), 1, 300, -105},
                            Unlock{"UnlockShield", tr("SHIELD", "ЩИТ"), 2, 800, 105}}) {
        Button& b = s.add(ui::Button{.name = u.name, .at = {u.x, -44}, .box = {200, 56}, .label = u.label,
                                     .fontSize = 22},
                          &box);
        // The label keeps to the left so that the price, stretched over the same face, can stand
        // at the right on the same line.
        b.object().getInChildren<Text>(true)->align = TextAlign::Left;
        Text& price = s.add(ui::Text{.name = "Price", .anchor = ui::Anchor::Stretch, .box = {-16, 0},
                                     .text = same(""), .fontSize = 22, .color = pal::kAward,
                                     .align = TextAlign::Right},
                            &b.object());
        AbilityUnlock& a = b.object().add<AbilityUnlock>();
        a.Level = u.level;
        a.Price = u.price;
        a.PriceText = &price;
        b.onClick.push_back(calls(a, &AbilityUnlock::OnTap));
    }
}

// Lays out two rows of markers with one column for each arc file, then the door to the second act,
// and hands them to the behaviours that show progress. Markers, door and the line about the first
// act all start hidden.
void rows(kit::Scope& s, SceneObject& canvas) {
    SceneObject& box = s.add(ui::Rect{.name = "Progress", .anchor = ui::Anchor::BottomLeft, .at = {210, 95},
                                      .box = {400, 170}, .order = 10},
                             &canvas)
                           .object();
    s.add(ui::Text{.name = "FilesTitle", .at = {-120, 60}, .box = {150, 28}, .text = tr("FILES", "ФАЙЛЫ"),
                   .fontSize = 20, .color = pal::kTextDim, .align = TextAlign::Left},
          &box);
    SceneObject& fileRow = s.add(ui::Rect{.name = "FileRow", .at = {40, 60}, .box = {240, 30}}, &box).object();
    // The paths are collected while the markers are made, so the references filled from them
    // further down have the same order as the markers on screen.
    std::vector<std::string> filePaths, levelPaths;
    for (int i = 0; i < arcFileCount(); ++i) {
        const std::string n = "File" + std::to_string(i + 1);
        // Markers stand 40 apart from x -100, so six of them end at x 100 in a row that reaches to
        // 120. A seventh would be centred on 140, outside the row.
        s.add(ui::Image{.name = n, .at = {-100 + 40.0f * i, 0}, .box = {26, 26}, .color = pal::kGray,
                        .raycast = false, .active = false},
              &fileRow);
        filePaths.push_back("Canvas/Progress/FileRow/" + n);
    }
    s.add(ui::Text{.name = "LevelsTitle", .at = {-120, 20}, .box = {150, 28}, .text = tr("LEVEL", "УРОВЕНЬ"),
                   .fontSize = 20, .color = pal::kTextDim, .align = TextAlign::Left},
          &box);
    SceneObject& levelRow = s.add(ui::Rect{.name = "LevelRow", .at = {40, 20}, .box = {240, 30}}, &box).object();
    for (int i = 0; i < arcFileCount(); ++i) {
        // Level markers count from 0 and file markers from 1, so Level0 stands below File1. The
        // positions use the same formula and keep the columns in line.
        const std::string n = "Level" + std::to_string(i);
        s.add(ui::Image{.name = n, .at = {-100 + 40.0f * i, 0}, .box = {20, 20}, .color = pal::kShot,
                        .raycast = false, .active = false},
              &levelRow);
        levelPaths.push_back("Canvas/Progress/LevelRow/" + n);
    }
    // Six files open the door to the second act; going through it is the player's choice.
    Button& door = s.add(ui::Button{.name = "Act2Button", .at = {0, -30}, .box = {380, 46},
                                    .label = tr("ENTER ACT II", "ВОЙТИ В АКТ II"), .fontSize = 22,
                                    .color = Color{0.45f, 0.1f, 0.4f, 0.95f}, .active = false},
                         &box);
    // Holds the key and the value for the second act. Nothing is written here; the door's click
    // calls SetInt.
    SetPlayerPrefs& enter = door.object().add<SetPlayerPrefs>();
    enter.name = keys::kAct2;
    enter.value = 1;
    // The second act opens with the glitch, and every later visit finds it again.
    SceneObject& glitch = s.add(kit::Node{.name = "Glitch", .active = prefs().get(keys::kAct2) == 1}, &box);
    glitch.add<GlitchText>();
    // The click first stores the second act and then switches the glitch on. The second step is
    // needed because the glitch node reads the stored value just once, while the scene is being
    // built.
    door.onClick.push_back(calls(enter, &SetPlayerPrefs::SetInt));
    door.onClick.push_back(calls(glitch, &SceneObject::setActive, true));
    Text& act1 = s.add(ui::Text{.name = "ActOne", .at = {0, -70}, .box = {380, 28},
                                .text = tr("ACT I: COLLECT THE SIX FILES", "АКТ I: СОБЕРИ ШЕСТЬ ФАЙЛОВ"),
                                .fontSize = 18, .color = pal::kTextDim, .active = false},
                       &box);
    // The behaviour sits on the box, which is active, and not on the text it is to switch on,
    // which starts inactive.
    box.add<Act2>().ToSetActive = &act1.object();

    FilesProgress& files = fileRow.add<FilesProgress>();
    s.refs(files.Files, filePaths);
    lvlProgress& levels = levelRow.add<lvlProgress>();
    s.refs(levels.lvls, levelPaths);
    // The door is handed to the level row's behaviour, because it starts hidden and something has
    // to show it once the files are there.
    levels.Act2 = &door.object();
    // The target is the same count that made the markers, so the row and the condition change
    // together when the table hides more or fewer files.
    levels.AllFiles = arcFileCount();
}

// Makes a hidden message with an OK button that hides it again, and returns it so that the caller
// can decide when it is shown. Place and size are fixed, so two messages shown together would
// cover each other.
SceneObject& message(kit::Scope& s, SceneObject& parent, const std::string& name, TextPair text) {
    SceneObject& m = s.add(ui::Image{.name = name, .at = {-40, -158}, .box = {820, 84}, .order = 30,
                                     .color = Color{0.05f, 0.08f, 0.2f, 0.95f}, .active = false,
                                     .children = {ui::Text{.name = "Text", .anchor = ui::Anchor::Stretch,
                                                           .at = {-50, 0}, .box = {-150, -10}, .text = std::move(text),
                                                           .fontSize = 20, .align = TextAlign::Left}}},
                           &parent)
                         .object();
    // The text is 820 - 150 = 670 wide and moved 50 to the left, so it ends at x 285. This button
    // begins at 410 - 55 - 40 = 315, which keeps long messages clear of it.
    Button& ok = s.add(ui::Button{.name = "OK", .anchor = ui::Anchor::Right, .at = {-55, 0}, .box = {80, 50},
                                  .label = same("OK"), .fontSize = 24},
                       &m);
    ok.onClick.push_back(calls(m, &SceneObject::setActive, false));
    return m;
}

void tutorialMessages(kit::Scope& s, SceneObject& canvas) {
    SceneObject& box = s.add(ui::Rect{.name = "Tutorial", .anchor = ui::Anchor::Stretch, .order = 30}, &canvas).object();
    std::vector<Ref<SceneObject>> levels;
    const TextPair texts[] = {
        tr("Tap an arc to see it. Each run pays its score in units, and units buy the next arcs.",
           "Нажми на арку, чтобы увидеть её. Забег платит свой счёт единицами, а единицы открывают новые арки."),
        tr("Gray cubes in the arcs are files. Touch one and stay alive until it is downloaded.",
           "Серые кубы в арках — это файлы. Коснись куба и живи, пока он не загрузится."),
        tr("The terminal takes typed commands. Open it and type help.",
           "Терминал принимает команды. Открой его и введи help."),
        tr("Upgrades and abilities make runs longer. Spend units on them below.",
           "Улучшения и способности продлевают забеги. Купи их внизу."),
    };
    // The bound has to match the number of texts above. A message's place in that array is also
    // its place in the list handed to the tutorial, so reordering the texts reorders the messages.
    for (int i = 0; i < 4; ++i) levels.emplace_back(&message(s, box, "Message" + std::to_string(i), texts[i]));
    // The messages about files and modules are kept out of the numbered list, and the tutorial
    // gets them through fields of their own.
    SceneObject& files = message(s, box, "FilesMessage",
                                 tr("A file is yours. The terminal now obeys admin commands: try explorer.",
                                    "Файл твой. Терминал теперь слушает команды администратора: попробуй explorer."));
    SceneObject& modules = message(s, box, "ModulesMessage",
                                   tr("You won a module. Type module in the terminal to choose it.",
                                      "Ты выиграл модуль. Введи module в терминале, чтобы выбрать его."));
    tutorial& t = box.add<tutorial>();
    t.Messages = levels;
    t.FilesTutorial = &files;
    t.ModulesTutorial = &modules;
}

void terminal(kit::Scope& s, SceneObject& canvas) {
    Button& open = s.add(ui::Button{.name = "TerminalButton", .anchor = ui::Anchor::TopRight, .at = {-360, -40},
                                    .box = {200, 52}, .order = 12, .label = tr("TERMINAL", "ТЕРМИНАЛ"),
                                    .fontSize = 24, .color = Color{0.08f, 0.3f, 0.18f, 0.95f}},
                         &canvas);
    // Starts hidden and, with its opaque colour, covers the map when shown. The child names are
    // used again in the paths below and must change together with them.
    SceneObject& panel =
        s.add(ui::Image{.name = "Terminal", .anchor = ui::Anchor::Stretch, .order = 60,
                        .color = Color{0.0f, 0.02f, 0.0f, 1}, .active = false,
                        .children = {
                            ui::Text{.name = "TerminalTitle", .anchor = ui::Anchor::Top, .at = {0, -28},
                                     .box = {1200, 36}, .text = same("ZIKU://terminal"), .fontSize = 26,
                                     .color = pal::kTerminal, .align = TextAlign::Left},
                            ui::Text{.name = "TerminalHint", .anchor = ui::Anchor::Top, .at = {120, -28},
                                     .box = {900, 36},
                                     .text = tr("type help and press Enter", "введи help и нажми Enter"),
                                     .fontSize = 20, .color = pal::kTextDim, .align = TextAlign::Right},
                            ui::Text{.name = "ConsoleOutput", .at = {0, 40}, .box = {1200, 520},
                                     .text = tr("ZIKU terminal ready.", "Терминал ZIKU готов."), .fontSize = 22,
                                     .color = pal::kTerminal, .align = TextAlign::BottomLeft},
                            ui::Input{.name = "CommandInput", .anchor = ui::Anchor::Bottom, .at = {-90, 60},
                                      .box = {1020, 60}, .characterLimit = 200, .fontSize = 26,
                                      .textColor = pal::kTerminal, .color = Color{0.03f, 0.1f, 0.05f, 1}},
                            ui::Button{.name = "SendButton", .anchor = ui::Anchor::Bottom, .at = {520, 60},
                                       .box = {160, 60}, .label = tr("SEND", "ВВОД"), .fontSize = 26,
                                       .color = Color{0.08f, 0.3f, 0.18f, 0.95f}},
                            ui::Button{.name = "CloseTerminal", .anchor = ui::Anchor::TopRight, .at = {-36, -30},
                                       .box = {48, 44}, .label = same("×"), .fontSize = 30},
                        }},
              &canvas)
            .object();
    // The console behaviour lives on the panel and gets its names, its list of arcs with files and
    // its text objects here, before the panel is shown for the first time.
    ConsoleScript& c = panel.add<ConsoleScript>();
    // The names the award shows, by number; 10 to 12 are not awarded yet.
    c.Modules = {"0: STANDARD",        "1: DARKNESS",         "2: CHAOS",
                 "3: SUNRISE",         "4: SHORTLIFE",        "5: EXTREMAL DELETING",
                 "6: DANCE OF CHAOS",  "7: HATING YOURSELF",  "8: CHAOS OF DEATH",
                 "9: CEREMONY OF DESTRUCTION", "10: UNKNOWN", "11: UNKNOWN", "12: UNKNOWN"};
    // 22-unit DejaVu Sans Mono: rows of about 26 units, characters about 13.3 wide.
    for (const ArcSettings& a : arcTable())
        if (a.hidesFile) c.files_branches.push_back(a.id);
    // The output box is 1200 by 520. At 26 units a row it holds 20 rows, of which 19 are used, and
    // at 13.3 units a character it holds 90, of which 86 are used. A change to the box or its font
    // size needs new numbers here.
    c.OutputRows = 19;
    c.OutputColumns = 86;
    s.ref(c.CommandText, "Canvas/Terminal/CommandInput");
    s.ref(c.ConsoleText, "Canvas/Terminal/ConsoleOutput");
    Ref<ConsoleScript> cr(&c);
    // The field is needed three times below: to take the focus, to give it up, and for its submit
    // handler.
    InputField* field = s.find("Canvas/Terminal/CommandInput")->get<InputField>();
    // The send control hands the keyboard back to the line, so typing goes on.
    Signal& send = s.find("Canvas/Terminal/SendButton")->get<Button>()->onClick;
    send.push_back(calls(c, &ConsoleScript::SendCommandText));
    send.push_back(calls(*field, &InputField::focus));
    // Submitting the line and pressing the send button lead to the same method. The submitted
    // string is ignored, as the console has the field itself as CommandText.
    field->onSubmit = [cr](const std::string&) {
        if (ConsoleScript* k = cr.get()) k->SendCommandText();
    };
    // The panel is switched on before the field takes the focus, since the field lies inside it.
    open.onClick.push_back(calls(panel, &SceneObject::setActive, true));
    open.onClick.push_back(calls(*field, &InputField::focus));
    panel.add<UiGroup>().back = s.find("Canvas/Terminal/CloseTerminal")->get<Button>();
    Signal& close = s.find("Canvas/Terminal/CloseTerminal")->get<Button>()->onClick;
    // The reverse of opening: the field gives up the keyboard while its panel is still active, so
    // that typing does not go on into a hidden line.
    close.push_back(calls(*field, &InputField::blur));
    close.push_back(calls(panel, &SceneObject::setActive, false));
}

}  // namespace

// Puts the scene together from the back to the front and joins the parts that need each other. The
// helpers above add their objects to the scope's scene, so the order of the calls is also the
// order of creation.
void buildMainMenu(Engine& e) {
    kit::Scope s(e);
    auto sounds = runSounds();

    SceneObject& cam = s.add(kit::Node{.name = "Main Camera", .at = {0, 0, -10}});
    Camera& camera = cam.add<Camera>();
    camera.background = pal::kBackground;
    // Has to be on the camera before addSettings runs at the end, because that call picks the
    // effect up from the camera for the graphics preset.
    cam.add<PostEffect>();

    // World pieces behind the UI: a glow the player's switch turns off, stars for preset 2.
    SceneObject& glow = s.add(kit::Node{.name = "Glow", .children = {kit::Shape{.name = "Halo", .kind = ShapeKind::Circle,
                                                                                 .radius = 2.6f,
                                                                                 .color = {0.2f, 0.3f, 0.9f, 0.07f},
                                                                                 .order = layer::kFar}}});
    std::vector<kit::Piece> starPieces;
    // Plain arithmetic in place of random numbers gives the same sky on each visit. 37 has no
    // factor in common with 170, nor 53 with 92, so no two of the 40 stars share an x or a y. Star
    // 5 has 185 % 170 = 15 and 265 % 92 = 81, which puts it at (-7.0, 3.5).
    for (int i = 0; i < 40; ++i) {
        const float x = -8.5f + static_cast<float>((i * 37) % 170) / 10.0f;
        const float y = -4.6f + static_cast<float>((i * 53) % 92) / 10.0f;
        // Radii go round through 0.03, 0.04 and 0.05 while the two colours alternate, so the
        // pattern of looks repeats after six stars.
        starPieces.push_back(kit::Shape{.name = "Star", .kind = ShapeKind::Circle, .radius = 0.03f + 0.01f * (i % 3),
                                        .color = i % 2 ? pal::kStarFar : pal::kStarNear, .order = layer::kMid,
                                        .at = {x, y, 0}});
    }
    SceneObject& stars = s.add(kit::Node{.name = "Stars", .children = std::move(starPieces)});

    SceneObject& music = s.add(kit::Node{.name = "Music", .audio = kit::Audio{.clip = sounds->music, .volume = 1,
                                                                              .pitch = 0.8f, .loop = true,
                                                                              .playOnAwake = true}});
    music.add<MusicScript>();

    // The name has to be exactly "Canvas", since the paths given to find and ref start with it.
    UiRect& canvasRect = s.add(ui::Rect{.name = "Canvas", .anchor = ui::Anchor::Stretch});
    SceneObject& canvas = canvasRect.object();
    // A button without a colour, stretched over the screen, to catch clicks that hit no other
    // control. It is created first, before the rest of the canvas; its handler has to wait until
    // the panel exists.
    Button& backdrop = s.add(ui::Button{.name = "MapBackground", .anchor = ui::Anchor::Stretch, .color = std::nullopt},
                             &canvas);

    s.add(ui::Text{.name = "Title", .anchor = ui::Anchor::TopLeft, .at = {200, -46}, .box = {360, 50},
                   .text = tr("WORLD MAP", "КАРТА МИРА"), .fontSize = 40, .align = TextAlign::Left},
          &canvas);
    s.add(ui::Text{.name = "UnitsTitle", .anchor = ui::Anchor::TopRight, .at = {-150, -26}, .box = {200, 24},
                   .text = tr("UNITS", "ЕДИНИЦЫ"), .fontSize = 18, .color = pal::kTextDim},
          &canvas);
    Text& units = s.add(ui::Text{.name = "UnitCount", .anchor = ui::Anchor::TopRight, .at = {-150, -58},
                                 .box = {240, 44}, .text = same(""), .fontSize = 36, .color = pal::kAward},
                        &canvas);
    units.object().add<UnitCount>().CountTxt = &units;

    Panel p = arcPanel(s, canvas);
    mapButtons(s, canvas, *p.info);
    Ref<SceneObject> labels(s.find("Canvas/Map"));
    Ref<Animator> infoAnim = p.info->ArcInfoAnim;
    // A click on the empty map closes the open name and the arc panel together. The two are tested
    // apart, so one of them being gone does not keep the other open.
    backdrop.onClick.push_back([labels, infoAnim] {
        if (SceneObject* m = labels.get())
            if (anim_back* b = m->get<anim_back>()) b->CloseAll();
        if (Animator* a = infoAnim.get()) a->play("Close_ArcInfo");
    });
    quickSettings(s, canvas, glow);
    addResetControl(s, canvas, canvas, {500, 250});  // top right, under the units
    upgrades(s, canvas);
    rows(s, canvas);
    tutorialMessages(s, canvas);
    terminal(s, canvas);
    addSettingsScreen(s, canvas);
    // Called directly because the stars have to be passed as the extra object for preset 2, which
    // addSettingsTo cannot supply. This is also why the scene is registered without withSettings,
    // which would add a second set.
    kit::addSettings(s, cam, &stars, canvas);

    // Branches the terminal may delete: the side branch; the road to the boss stays.
    for (const ArcSettings& a : arcTable()) {
        // Arcs whose branch is not marked deletable leave no permission behind, so the stored keys
        // follow the table.
        if (!a.branch.deletable) continue;
        SceneObject& rule = s.add(kit::Node{.name = "CanDelete_" + a.branch.code});
        SetPlayerPrefs& w = rule.add<SetPlayerPrefs>();
        w.name = keys::canDeleteKey(a.branch.code);
        w.value = 1;
        // Writes the permission right away, each time the map is built, and not on a click as the
        // door does. Two arcs of one branch would just write the same value to the same key again.
        w.SetInt();
    }
}

}  // namespace af
