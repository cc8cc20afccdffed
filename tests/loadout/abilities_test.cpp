// Abilities: which buttons a run has, the keys and the cooldown; the upgrade buttons.
#include <gtest/gtest.h>

#include "loadout/abilities.h"
#include "loadout/module_manager.h"
#include "platform/core/input.h"
#include "run/avatar.h"
#include "run/shield.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

using testing::Made;

// Drives the ability buttons and the upgrade buttons through a scripted engine, reading results
// from the store, the button state and counts of spawned objects. The ability tests write the
// ability level first, build a button with its avatar and shield, then step frames while pressing
// keys or calling the trigger directly. The upgrade tests seed level, value and units before
// building the button, since its texts are checked straight after construction, and then buy with
// LvlUp. The last test adds a running ModuleManager, so that a purchase has to reach the live game
// as well as the store.
class AbilityTest : public testing::RunFixture {
protected:
    // An avatar with a laser template and a shield, and one ability button.
    AbilityScript& button(bool defMode) {
        SceneObject& av = object("ziku", "Player");
        shieldObj = &object("shield");
        engine.build([&] { shieldObj->add<Shield>(); });
        // The shield starts inactive, so a later activeSelf() of true can only come from the
        // ability raising it.
        shieldObj->setActive(false);
        avatar = &make<player2>(av, [&](player2& p) {
            p.Lazer = tmpl("laser", lasers);
            p.shield = shieldObj;
        });
        SceneObject& b = object(defMode ? "ShieldButton" : "LaserButton");
        // Both components sit on the same object as the script. The tests watch a cooldown through
        // them: interactable turns false and the animator enters "Filling".
        engine.build([&] {
            ui = &b.add<Button>();
            anim = &b.add<Animator>();
            anim->addState("Filling", AnimClip{});
        });
        return make<AbilityScript>(b, [&](AbilityScript& a) { a.DefMode = defMode; });
    }
    // Press and release each get their own frame, so a second call with the same key is a new
    // press and not a held one. Each call therefore costs two frames of game time, which counts
    // toward a running cooldown.
    void key(Key k) {
        engine.input().queuePress(k);
        frames(1);
        engine.input().queueRelease(k);
        frames(1);
    }

    SceneObject* shieldObj = nullptr;
    player2* avatar = nullptr;
    Button* ui = nullptr;
    Animator* anim = nullptr;
    // Shared with the laser template, so count() tells how many lasers have been spawned from it
    // so far.
    std::shared_ptr<Made> lasers = std::make_shared<Made>();
};

// One ability level with the expected active state of the laser button and the shield button.
struct GateRow {
    int ability;
    bool laser, shield;
};
class AbilityGate : public AbilityTest, public ::testing::WithParamInterface<GateRow> {};

TEST_P(AbilityGate, AbilityKeyDecidesWhichButtonsExist) {
    store().set(keys::kAbility, GetParam().ability);
    AbilityScript& laser = button(false);
    // Built by hand because a second button() call would create another avatar and shield and
    // overwrite the fixture's pointers.
    SceneObject& shieldButton = object("ShieldButton");
    engine.build([&] { shieldButton.add<Button>(); });
    make<AbilityScript>(shieldButton, [](AbilityScript& a) { a.DefMode = true; });
    frames(1);
    // A locked button is deactivated, not destroyed, so its object can still be asked for its
    // state after the frame.
    EXPECT_EQ(laser.object().activeSelf(), GetParam().laser);
    EXPECT_EQ(shieldButton.activeSelf(), GetParam().shield);
}
// Zero and negative levels unlock nothing, 1 unlocks the laser alone, and 2 or more unlocks both;
// 7 shows that levels above 2 add no further change here.
INSTANTIATE_TEST_SUITE_P(Levels, AbilityGate,
                         ::testing::Values(GateRow{0, false, false}, GateRow{-3, false, false},
                                           GateRow{1, true, false}, GateRow{2, true, true}, GateRow{7, true, true}));

TEST_F(AbilityTest, ZFiresOneLaserPerCooldown) {
    store().set(keys::kAbility, 2);
    button(false);
    frames(1);
    key(Key::Z);
    EXPECT_EQ(lasers->count(), 1u);
    EXPECT_FALSE(ui->interactable);
    EXPECT_EQ(anim->currentState(), "Filling");
    key(Key::Z);  // within the ten seconds
    EXPECT_EQ(lasers->count(), 1u);
    // Level 2 unlocks both abilities, so the level cannot be what stops X here; the laser button
    // simply does not answer to it.
    key(Key::X);  // the shield's key does nothing to the laser button
    EXPECT_FALSE(shieldObj->activeSelf());
    // The key calls since the shot have used about 5 frames, or 0.08 s. This wait brings the total
    // to about 9.88 s, just short of ready, and the next 0.3 s brings it to about 10.18 s.
    runFor(AbilityScript::kCooldownSeconds - 0.2);
    EXPECT_FALSE(ui->interactable);
    runFor(0.3);
    EXPECT_TRUE(ui->interactable);
    key(Key::Z);
    EXPECT_EQ(lasers->count(), 2u);
}

TEST_F(AbilityTest, XRaisesTheShieldAndCoolsDown) {
    store().set(keys::kAbility, 2);
    button(true);
    frames(1);
    // The mirror of the laser test: a button with DefMode set ignores Z and answers X.
    key(Key::Z);
    EXPECT_FALSE(shieldObj->activeSelf());
    key(Key::X);
    EXPECT_TRUE(shieldObj->activeSelf());
    EXPECT_TRUE(player2::godMode);
    EXPECT_FALSE(ui->interactable);
    // The shield ends after three seconds while the button is still cooling down, so protection
    // and cooldown run on separate clocks.
    runFor(3.1);
    EXPECT_FALSE(player2::godMode) << "the shield's three seconds are over";
    EXPECT_FALSE(ui->interactable);
}

TEST_F(AbilityTest, ButtonPressFiresDirectlyAndStartsItsOwnCooldown) {
    store().set(keys::kAbility, 1);
    AbilityScript& a = button(false);
    frames(1);
    // Calls the trigger without going through the key or the button, so the interactable flag does
    // not stand in the way of the second call below.
    a.LazerShotting();
    EXPECT_EQ(lasers->count(), 1u);
    EXPECT_FALSE(ui->interactable);
    runFor(5);
    a.LazerShotting();  // a second trigger: its own cooldown runs on from now
    // The total is now about 10.2 s after the first trigger but only 5.2 s after the second. The
    // first cooldown makes the button ready even though the second would run until about 15 s.
    runFor(5.2);
    EXPECT_TRUE(ui->interactable) << "the first cooldown's end makes it ready";
}

// ---------------------------------------------------------------- upgrades

class AbilityUpgrade : public testing::RunFixture {
protected:
    // Builds an upgrade button with its two texts as children. Stored level, value and units must
    // be set before this call where a test depends on the first displayed price.
    AbilityButton& upgrade(const std::string& name = "shot_delay", float cost = 100) {
        SceneObject& o = object("Upgrade");
        SceneObject& lt = object("Level", "Untagged", &o);
        SceneObject& ct = object("Cost", "Untagged", &o);
        engine.build([&] {
            level = &lt.add<Text>();
            price = &ct.add<Text>();
        });
        return make<AbilityButton>(o, [&](AbilityButton& b) {
            b.AbilityName = name;
            b.AbilityCostDefault = cost;
            b.AbilityLevelText = level;
            b.AbilityCostText = price;
        });
    }
    Text* level = nullptr;
    Text* price = nullptr;
};

TEST_F(AbilityUpgrade, AbsentLevelIsWrittenAsOneAndPricedAtTheDefault) {
    upgrade("lazer_dmg", 250.5f);
    // The level lives under the ability's name with "LVL" appended, separate from the value stored
    // under the bare name.
    EXPECT_EQ(store().getInt("lazer_dmgLVL"), 1);
    EXPECT_EQ(level->text, "1");
    EXPECT_EQ(price->text, "250.5");
}

TEST_F(AbilityUpgrade, NinePurchasesFromZeroReachMax) {
    // The price is the default cost times the current level, so nine purchases cost 100 + 200 +
    // ... + 900 = 4500.
    store().set(keys::kUnitCount, 4500.0f);
    AbilityButton& b = upgrade();
    // Two steps of 0.15 lead from 0 to 0.30, then seven steps of 0.03 lead to 0.51.
    const float values[] = {0.15f, 0.30f, 0.33f, 0.36f, 0.39f, 0.42f, 0.45f, 0.48f, 0.51f};
    float paid = 0;
    for (int i = 0; i < 9; ++i) {
        paid += 100.0f * static_cast<float>(i + 1);
        b.LvlUp();
        EXPECT_NEAR(store().getFloat("shot_delay"), values[i], 1e-5f) << "purchase " << i + 1;
        // The level starts at 1, so purchase number i + 1 leaves it at i + 2, ending at 10.
        EXPECT_EQ(store().getInt("shot_delayLVL"), i + 2);
        EXPECT_EQ(store().get(keys::kUnitCount), 4500 - paid);
    }
    EXPECT_EQ(store().get(keys::kUnitCount), 0.0f) << "exactly enough units leaves none";
    EXPECT_EQ(level->text, "10");
    EXPECT_EQ(price->text, "MAX");
    // With plenty of units, only the level cap can be the reason for the refusal, and nothing is
    // charged.
    store().set(keys::kUnitCount, 1e6f);
    b.LvlUp();
    EXPECT_EQ(store().getInt("shot_delayLVL"), 10) << "level 10 is the cap";
    EXPECT_EQ(store().get(keys::kUnitCount), 1e6f);
}

struct StepRow {
    float value, expected;
};
class AbilityStep : public AbilityUpgrade, public ::testing::WithParamInterface<StepRow> {};

TEST_P(AbilityStep, SmallValuesTakeTheBigStep) {
    store().setFloat("shot_delay", GetParam().value);
    // Exactly the price of the first level, so one purchase goes through.
    store().set(keys::kUnitCount, 100.0f);
    upgrade().LvlUp();
    EXPECT_FLOAT_EQ(store().getFloat("shot_delay"), GetParam().expected);
}
// Values below 0.2 gain 0.15 and values from 0.2 up gain 0.03. The rows 0.1999 and 0.2 pin the
// boundary: the first jumps to 0.3499, the second only to 0.23.
INSTANTIATE_TEST_SUITE_P(Values, AbilityStep,
                         ::testing::Values(StepRow{0, 0.15f}, StepRow{0.15f, 0.30f}, StepRow{0.1999f, 0.3499f},
                                           StepRow{0.2f, 0.23f}, StepRow{0.30f, 0.33f}));

TEST_F(AbilityUpgrade, TooFewUnitsChangesNothing) {
    store().setInt("shot_delayLVL", 3);
    // At level 3 the price is 3 × 100 = 300, so 299 is one unit short; level, units and value must
    // all stay as they were.
    store().set(keys::kUnitCount, 299.0f);
    AbilityButton& b = upgrade();
    EXPECT_EQ(price->text, "300");
    b.LvlUp();
    EXPECT_EQ(store().getInt("shot_delayLVL"), 3);
    EXPECT_EQ(store().get(keys::kUnitCount), 299.0f);
    EXPECT_EQ(store().getFloat("shot_delay"), 0.0f);
}

TEST_F(AbilityUpgrade, StoredLevelTenShowsMaxAndRefuses) {
    store().setInt("shot_delayLVL", 10);
    store().set(keys::kUnitCount, 5000.0f);
    AbilityButton& b = upgrade();
    EXPECT_EQ(price->text, "MAX");
    b.LvlUp();
    EXPECT_EQ(store().get(keys::kUnitCount), 5000.0f);
}

TEST_F(AbilityUpgrade, RunningGameTakesTheStepAtOnce) {
    SceneObject& run = object("run");
    ModuleManager& mm = make<ModuleManager>(run);
    frames(1);
    const float before = mm.ShotDelay;  // published under "shot_delay", so the small step
    store().set(keys::kUnitCount, 100.0f);
    upgrade().LvlUp();
    // With a manager running, the purchase lowers the live delay by the step, and the stored value
    // follows the live one instead of growing as it does without a manager.
    EXPECT_FLOAT_EQ(mm.ShotDelay, before - 0.03f);
    EXPECT_FLOAT_EQ(store().get(keys::kShotDelay), before - 0.03f);
}

}  // namespace
}  // namespace af
