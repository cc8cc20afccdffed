// The arc map's buttons and panel, the rooms of the pause menu and the level labels.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/render/components.h"
#include "run/pause.h"
#include "state/keys.h"
#include "terminal/arc_map.h"
#include "terminal/level_labels.h"
#include "terminal/rooms.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

// Exercises the arc map's buying and playing, the rooms sold in the pause menu, level labels and
// ability unlocks. Tests call the tap methods directly and then read the store, the texts and the
// animators' current states. A map button copies its arc into one shared panel, and buying and
// playing both work from that panel, so a test must tap or fill it first. Ownership lives in store
// keys, which is how a button learns of a purchase made through the panel. Animators get empty
// clips, since only the name of the playing state is checked.
Animator& animatorWith(Engine& e, SceneObject& o, std::initializer_list<const char*> states) {
    Animator* a = nullptr;
    e.build([&] { a = &o.add<Animator>(); });
    for (const char* s : states) a->addState(s, AnimClip{});
    return *a;
}

class MapTest : public testing::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        SceneObject& p = object("ArcInfo");
        Animator& action = animatorWith(engine, object("Action"), {"PLAYBUTTON", "OPENBUTTON"});
        // This animator sits on the panel itself, while the action button's is on an object of its
        // own.
        Animator& open = animatorWith(engine, p, {"Open_ArcInfo"});
        engine.build([&] {
            idText = &object("ArcInfoID", "Untagged", &p).add<Text>();
            scoreText = &object("ArcInfoScore", "Untagged", &p).add<Text>();
            statusText = &object("ArcInfoStatus", "Untagged", &p).add<Text>();
        });
        panel = &make<ArcInfo_Script>(p, [&](ArcInfo_Script& a) {
            a.PlayButtonAnim = &action;
            a.ArcInfoAnim = &open;
            // Set so that the panel allows playing by default; the play test turns it off to check
            // the refusal.
            a.Play = true;
            a.ID_TextComp = idText;
            a.LocalScore_TextComp = scoreText;
            a.Status_TextComp = statusText;
        });
        actionAnim = &action;
        panelAnim = &open;
    }
    InfoSet& arc(const std::string& id, float cost, bool open) {
        SceneObject& b = object("Arc_" + id);
        Image* img = nullptr;
        engine.build([&] { img = &b.add<Image>(); });
        // A dark start, so the white tint of a completed arc can be told apart from an untouched
        // image.
        img->color = {0.3f, 0.3f, 0.3f, 1};
        return make<InfoSet>(b, [&](InfoSet& s) {
            s.LvlColor = img;
            s.ID = id;
            // Every button points to the same panel, so the last tap decides which arc it
            // describes.
            s.arcInfo = panel;
            s.IsOpened = open;
            s.Cost = cost;
        });
    }

    ArcInfo_Script* panel = nullptr;
    Animator *actionAnim = nullptr, *panelAnim = nullptr;
    Text *idText = nullptr, *scoreText = nullptr, *statusText = nullptr;
};

TEST_F(MapTest, StatusIsAvailableOrThePrice) {
    struct Row {
        float cost;
        bool open;
        const char* status;
    };
    // Prices drop needless decimals: 20 gives "20 units" and 12.5 keeps its half. An open arc
    // reads "available" whatever its cost, here 500.
    const Row rows[] = {{20, false, "20 units"}, {12.5f, false, "12.5 units"}, {0, false, "0 units"},
                        {500, true, "available"}};
    for (const Row& r : rows) {
        // The cost times ten makes the ID, as in 12.5 to X125, so the rows have separate keys and
        // none sees another's availability.
        InfoSet& b = arc("X" + std::to_string(static_cast<int>(r.cost * 10)), r.cost, r.open);
        frames(1);
        EXPECT_EQ(b.Status, r.status);
        // The button writes its own open flag to the store, which the play button later relies on.
        EXPECT_EQ(store().get(keys::availableKey(b.ID)), r.open ? 1 : 0);
    }
}

TEST_F(MapTest, TapFillsThePanelAndPlaysItsAnimations) {
    InfoSet& b = arc("S1", 500, false);
    frames(1);
    b.SetInfo();
    EXPECT_EQ(panel->ID, "S1");
    EXPECT_EQ(panel->Status, "500 units");
    EXPECT_EQ(panel->Cost, 500.0f);
    EXPECT_EQ(panel->LocalScore, 0.0f);  // never played
    // A closed arc turns the action button to its OPENBUTTON state; the open arc further down
    // gives PLAYBUTTON.
    EXPECT_EQ(actionAnim->currentState(), "OPENBUTTON");
    EXPECT_EQ(panelAnim->currentState(), "Open_ArcInfo");
    EXPECT_EQ(idText->text, "");  // the tap does not write the texts
    // A separate step from the tap: only now do the stored values reach the three texts.
    panel->ViewInfo();
    EXPECT_EQ(idText->text, "S1");
    EXPECT_EQ(scoreText->text, "0");
    EXPECT_EQ(statusText->text, "500 units");

    // Stored under the arc's ID before the tap, which is when the panel receives the score.
    store().set(keys::bestScoreKey("arc_TEMP0"), 42.0f);
    InfoSet& first = arc("arc_TEMP0", 0, true);
    frames(1);
    first.SetInfo();
    panel->ViewInfo();
    EXPECT_EQ(scoreText->text, "42");
    EXPECT_EQ(actionAnim->currentState(), "PLAYBUTTON");
}

TEST_F(MapTest, BuyingWithExactlyThePriceOpensTheArc) {
    InfoSet& b = arc("A", 20, false);
    frames(1);
    // One hundredth short of the price: neither the balance nor the key may change.
    store().set(keys::kUnitCount, 19.99f);
    b.SetInfo();
    panel->BuyArc();
    EXPECT_EQ(store().get(keys::kUnitCount), 19.99f);
    EXPECT_EQ(store().get(keys::availableKey("A")), 0);

    // The exact price is enough here and leaves 0. Rooms differ: they refuse a balance equal to
    // the price.
    store().set(keys::kUnitCount, 20.0f);
    panel->BuyArc();
    EXPECT_EQ(store().get(keys::kUnitCount), 0.0f);
    EXPECT_EQ(store().get(keys::availableKey("A")), 1);
    EXPECT_EQ(panel->Status, "available");
    EXPECT_EQ(statusText->text, "20 units");  // shown before the status changed
    EXPECT_EQ(actionAnim->currentState(), "PLAYBUTTON");
    EXPECT_EQ(b.Status, "20 units");  // the button learns from the key
    // The button does not change within the purchase call; it needs frames to pick up the new key.
    frames(1);
    frames(1);
    EXPECT_EQ(b.Status, "available");
    EXPECT_TRUE(b.IsOpened);

    store().set(keys::kUnitCount, 100.0f);
    panel->BuyArc();  // already open: nothing
    EXPECT_EQ(store().get(keys::kUnitCount), 100.0f);
}

TEST_F(MapTest, CompletedArcIsTintedWhite) {
    // Must be set before the arcs are built, because the colour is checked without running a
    // frame. Both arcs are open, so the difference comes from this key alone.
    store().set(keys::completedKey("S"), 1);
    InfoSet& done = arc("S", 20, true);
    InfoSet& not_ = arc("S2", 20, true);
    EXPECT_EQ(done.LvlColor->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(not_.LvlColor->color, (Color{0.3f, 0.3f, 0.3f, 1}));
}

TEST_F(MapTest, PlayLoadsOnlyAnOpenArcBehindTheWhiteScreen) {
    int built = 0;
    // The builder counts its runs, so built tells whether the scene was really loaded.
    engine.registerScene("S", 5, [&](Engine&) { ++built; });
    SceneObject& white = object("Loading");
    Animator& wa = animatorWith(engine, white, {"turn_on_whitescreeen"});
    PlayButton& play = make<PlayButton>(object("PlayButton"), [&](PlayButton& p) {
        p.arcInfo = panel;
        p.Loading = &white;
    });
    panel->ID = "S";
    // Two refusals, one for each condition: first the key is unset while the panel allows it, then
    // the key is set while the panel does not.
    play.Play();  // not available
    panel->Play = false;
    store().set(keys::availableKey("S"), 1);
    play.Play();  // the panel says no
    // Frames run before the check because a load takes effect later, so a wrongly accepted tap
    // would have time to show.
    frames(3);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(store().get(keys::kSavedLevel), "");

    panel->Play = true;
    play.Play();
    // The saved level and the white screen are both in place right after the tap, before the
    // frames that bring in the scene.
    EXPECT_EQ(store().get(keys::kSavedLevel), "MainMenu");
    EXPECT_EQ(wa.currentState(), "turn_on_whitescreeen");
    frames(3);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(engine.activeScene(), "S");
}

// ---------------------------------------------------------------- rooms

class RoomTest : public testing::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        engine.registerScene("arc_TEMP0", 2, [](Engine&) {});
        engine.registerScene("Loading", 3, [this](Engine&) { ++loadingBuilt; });
        // Loaded before the menu is built, so the menu's chosen room starts as arc_TEMP0, which
        // the tests below count on.
        engine.loadScene("arc_TEMP0");
        SceneObject& holder = object("PauseMenu");
        panel = &object("PausePanel");
        p = &make<pause>(holder, [&](pause& b) { b.pausePanel = panel; });
        // Built after the pause object because it needs the pointer to it.
        menu = &make<MenuScript>(object("ResumeButton"), [&](MenuScript& m) { m.PauseScr = p; });
    }
    SetRoom& room(const std::string& name, float price) {
        SceneObject& b = object("Room_" + name);
        // The room is never given its text; it has to find this one on its child and keep it as
        // SelfText.
        SceneObject& label = object("Label", "Untagged", &b);
        engine.build([&] { label.add<Text>().color = {1, 1, 1, 1}; });
        Animator& err = animatorWith(engine, object("Toaster"), {"Toaster_fading"});
        return make<SetRoom>(b, [&](SetRoom& r) {
            r.Menu = menu;
            r.Price = price;
            r.RoomName = name;
            r.Error = &err;
        });
    }
    int loadingBuilt = 0;
    SceneObject* panel = nullptr;
    pause* p = nullptr;
    MenuScript* menu = nullptr;
};

TEST_F(RoomTest, ExactlyThePriceIsRefusedAndMoreBuys) {
    SetRoom& r = room("Garden", 20);
    // A balance equal to the price is refused, so the balance must be strictly greater.
    store().set(keys::kUnitCount, 20.0f);
    r.OnTap();
    EXPECT_EQ(store().get(keys::kUnitCount), 20.0f);
    EXPECT_EQ(store().getInt("Garden"), 0);
    EXPECT_EQ(r.Error->currentState(), "Toaster_fading");
    // A refused tap plays the error and leaves the earlier choice alone.
    EXPECT_EQ(menu->Room, "arc_TEMP0");

    store().set(keys::kUnitCount, 20.5f);
    r.OnTap();
    // 20.5 less the price of 20 leaves 0.5, and the same tap also chooses the room.
    EXPECT_EQ(store().get(keys::kUnitCount), 0.5f);
    EXPECT_EQ(store().getInt("Garden"), 1);
    EXPECT_EQ(menu->Room, "Garden");
    // The logged balance is the one from before the price was taken.
    EXPECT_TRUE(logged("Unitcount: 20.5"));
    EXPECT_TRUE(logged("Price: 20"));
    EXPECT_TRUE(logged(" Purached!"));

    // Put back to the old room, so the next tap has to choose Garden again for the check to pass.
    menu->Room = "arc_TEMP0";
    r.OnTap();  // owned: chosen for nothing
    EXPECT_EQ(store().get(keys::kUnitCount), 0.5f);
    EXPECT_EQ(menu->Room, "Garden");
    EXPECT_TRUE(logged("SettedGarden"));
}

TEST_F(RoomTest, OwnedRoomIsGreyFromTheStart) {
    // The room's name is itself the ownership key. It is set before the room is built, since the
    // grey is applied without a frame or a tap.
    store().setInt("MainMenu", 1);
    SetRoom& owned = room("MainMenu", 50);
    SetRoom& other = room("Garden", 50);
    const float g = kOwnedRoomGrey;
    EXPECT_EQ(owned.SelfText->color, (Color{g, g, g, 1}));
    EXPECT_EQ(other.SelfText->color, (Color{1, 1, 1, 1}));
    EXPECT_TRUE(logged("MainMenu is setted color gray"));
}

TEST_F(RoomTest, PlayResumesInTheSameRoomAndLoadsAnother) {
    EXPECT_TRUE(logged(" It's arc_TEMP0"));
    p->SetPause();
    // Shown by hand, so that finding it hidden afterwards is the work of OnPlayTap.
    panel->setActive(true);
    menu->OnPlayTap();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(logged("Unpausing"));
    // Gives a delayed load the chance to appear; choosing the room already active must not load
    // anything.
    frames(1);
    EXPECT_EQ(loadingBuilt, 0);

    p->SetPause();
    // Now the choice differs from the active scene, so the tap saves the room's name and goes
    // through the Loading scene instead of just resuming.
    menu->Room = "MainMenu";
    menu->OnPlayTap();
    EXPECT_EQ(store().get(keys::kSavedLevel), "MainMenu");
    // Time must run again on this path too, or the next scene would start frozen.
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_TRUE(logged(" Loading MainMenu"));
    EXPECT_EQ(loadingBuilt, 1);  // at once
    EXPECT_EQ(engine.activeScene(), "Loading");
}

// ---------------------------------------------------------------- labels

TEST(LevelNumber, AlwaysThreeDigitsBehindThePrefix) {
    struct Row {
        int n;
        const char* shown;
    };
    // The rows sit on both sides of each change in padding: 9 takes two zeros, 10 and 99 take one,
    // 100 and above take none.
    const Row rows[] = {{0, "[X000]"}, {7, "[X007]"}, {9, "[X009]"}, {10, "[X010]"},
                        {42, "[X042]"}, {99, "[X099]"}, {100, "[X100]"}, {512, "[X512]"}, {998, "[X998]"}};
    for (const Row& r : rows) EXPECT_EQ(LVLID_::label("X", r.n), r.shown);
}

TEST_F(MapTest, LevelNumberDrawnBelow999IntoBothTexts) {
    std::set<float> seen;
    // There are 999 possible numbers, 0 to 998. Even draws would show about 949 of them in 3000
    // tries, so the bound of 900 below leaves room for chance.
    for (int i = 0; i < 3000; ++i) {
        SceneObject& o = object("LvlId");
        Text *a = nullptr, *b = nullptr;
        engine.build([&] {
            a = &object("A", "Untagged", &o).add<Text>();
            b = &object("B", "Untagged", &o).add<Text>();
        });
        LVLID_& l = make<LVLID_>(o, [&](LVLID_& x) {
            x.LVLID1 = a;
            x.LVLID2 = b;
            x.PRFX = "A";
        });
        ASSERT_GE(l.id, 0.0f);
        ASSERT_LE(l.id, 998.0f);
        // Two brackets, the one-letter prefix and three digits make six characters.
        ASSERT_EQ(a->text.size(), 6u) << a->text;
        ASSERT_EQ(a->text, b->text);
        seen.insert(l.id);
        // Removed on every pass, or thousands of labels would pile up in the scene.
        engine.destroy(o);
        if (i % 100 == 0) frames(1);
    }
    EXPECT_GT(seen.size(), 900u);  // the whole range turns up
}

TEST_F(MapTest, LabelsOpenCloseAndCloseAll) {
    SceneObject& a = object("LabelA");
    SceneObject& b = object("LabelB");
    Animator& aa = animatorWith(engine, a, {"Show_lvlname", "Close_lvlname", "idle"});
    Animator& ba = animatorWith(engine, b, {"Show_lvlname", "Close_lvlname", "idle"});
    anim_lvl& la = make<anim_lvl>(a);
    anim_lvl& lb = make<anim_lvl>(b);
    anim_back& back = make<anim_back>(object("Back"));
    frames(1);
    la.Opening();
    EXPECT_EQ(aa.currentState(), "Show_lvlname");
    EXPECT_TRUE(la.Open);
    // Moves the second label to a neutral state, so that a close wrongly played on it would be
    // noticed.
    ba.play("idle");
    back.CloseAll();
    // The test never fills this list; the component gathers both labels itself, the unopened one
    // included.
    EXPECT_EQ(back.lvls.size(), 2u);
    EXPECT_EQ(aa.currentState(), "Close_lvlname");
    EXPECT_FALSE(la.Open);
    EXPECT_EQ(ba.currentState(), "idle");  // never opened: not closed
    (void)lb;
}

}  // namespace
}  // namespace af

namespace af {
namespace {

// Abilities share a single store value holding the highest level bought, so buying a lower one
// later must not pull it down.
TEST_F(MapTest, AbilitiesUnlockOnceForTheirPriceAndNeverGoBack) {
    auto unlock = [&](int level, float price) -> AbilityUnlock& {
        SceneObject& b = object("Unlock");
        Text* t = nullptr;
        engine.build([&] { t = &object("Price", "Untagged", &b).add<Text>(); });
        return make<AbilityUnlock>(b, [&](AbilityUnlock& a) {
            a.Level = level;
            a.Price = price;
            a.PriceText = t;
        });
    };
    AbilityUnlock& laser = unlock(1, 300);
    AbilityUnlock& shield = unlock(2, 800);
    // The price is written when the component is built, with no frame run in between.
    EXPECT_EQ(laser.PriceText->text, "300");
    // One unit short of 300, so the tap must not unlock anything.
    store().set(keys::kUnitCount, 299.0f);
    laser.OnTap();
    EXPECT_EQ(store().get(keys::kAbility), 0);
    // Exactly 300 plus 800: both purchases go through and the balance ends at 0, so the exact
    // price is enough here too.
    store().set(keys::kUnitCount, 1100.0f);
    laser.OnTap();
    EXPECT_EQ(store().get(keys::kAbility), 1);
    EXPECT_EQ(laser.PriceText->text, "✓");
    shield.OnTap();
    EXPECT_EQ(store().get(keys::kAbility), 2);
    EXPECT_EQ(store().get(keys::kUnitCount), 0.0f);
    // Refilled so that the laser could be afforded again; the unchanged 500 then shows that
    // ownership stopped the sale, not lack of units.
    store().set(keys::kUnitCount, 500.0f);
    laser.OnTap();  // owned already: the shield stays, nothing is paid
    EXPECT_EQ(store().get(keys::kAbility), 2);
    EXPECT_EQ(store().get(keys::kUnitCount), 500.0f);
}

}  // namespace
}  // namespace af
