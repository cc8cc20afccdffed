// Modules: what each one applies at the start of a run, the adaptive loop, level-ups and the award.
#include <gtest/gtest.h>

#include "loadout/module_get.h"
#include "loadout/module_manager.h"
#include "run/run_controller.h"
#include "run/avatar.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

using testing::Made;

// Runs ModuleManager and ModuleGet inside a small built scene and judges them by what they leave
// behind: store keys, active objects and the templates that were fired. A test writes its keys
// first and then calls run() or panel(), because the component has done its starting work by the
// time either returns. ModuleTest keeps pointers to the pieces run() built, so tests can fire the
// avatar, advance time or destroy the root. The award tests follow the same pattern through
// AwardTest, where a changed label text is the sign of an award.
class ModuleTest : public testing::RunFixture {
protected:
    // The player object with the controller and the manager, the avatar a child, two
    // inactive guns and an inactive COD object.
    ModuleManager& run(int sceneModule = 0, int gunCount = 2) {
        root = &object("run");
        avatarObj = &object("ziku", "Player", root);
        for (int i = 0; i < gunCount; ++i) {
            // The guns and the COD object start switched off, so one found active afterwards was
            // switched on by the module.
            guns.push_back(&object("gun" + std::to_string(i)));
            guns.back()->setActive(false);
        }
        cod = &object("cod");
        cod->setActive(false);
        ModuleManager* mm = nullptr;
        // The components and their fields are set within a single build call, so the manager
        // already sees the avatar, controller, templates and guns when it applies the module.
        engine.build([&] {
            avatar = &avatarObj->add<player2>();
            avatar->shot = tmpl("plain shot", plainShots);
            avatar->Lazer = tmpl("plain laser", plainLasers);
            main = &root->add<Main>();
            // 5 is the base speed. The tests expect it in kHatingLose even when the module itself
            // changes speedToSet.
            main->speedToSet = 5;
            mm = &root->add<ModuleManager>();
            // Each template has a counter of its own, so the counts tell which of the four the
            // avatar really fired.
            mm->Sunrise = tmpl("sunrise", sunrises);
            mm->BlackBullets = tmpl("black bullet", blackBullets);
            for (auto* g : guns) mm->Guns.push_back(g);
            mm->COD = cod;
            // This is the scene's own choice. A positive number stored under kActiveModule takes
            // its place.
            mm->ActiveModuleID = sceneModule;
        });
        return *mm;
    }
    float key(const keys::Float& k) { return store().get(k); }
    // Keeps the order in which run() made the guns, so the result compares directly with kNone,
    // kFirst and kBoth.
    std::vector<bool> gunsOn() const {
        std::vector<bool> on;
        for (auto* g : guns) on.push_back(g->activeSelf());
        return on;
    }
    // Fires one shot and one laser. The shooting routine fires as soon as it is started, and no
    // time passes before the counts are read, so a second shot cannot slip in.
    void fireBoth() {
        avatar->startRoutine(avatar->Shooting());
        avatar->LazerShot();
    }

    // Filled by run() and null before it. The objects belong to the scene, so they must not be
    // used after the root is destroyed.
    SceneObject* root = nullptr;
    SceneObject* avatarObj = nullptr;
    SceneObject* cod = nullptr;
    std::vector<SceneObject*> guns;
    player2* avatar = nullptr;
    Main* main = nullptr;
    std::shared_ptr<Made> plainShots = std::make_shared<Made>(), plainLasers = std::make_shared<Made>(),
                          sunrises = std::make_shared<Made>(), blackBullets = std::make_shared<Made>();
};

struct ModuleRow {
    int module;
    // Compared exactly, so a row spells out the single-precision arithmetic, such as 0.8f * 1.4f,
    // instead of a rounded decimal that could differ in the last bit.
    float laser, shot, delay;
    // The controller's speed after the module: module 4 turns 5 into 5 * 0.7 and module 9 sets 3.
    float speedToSet;
    std::vector<bool> guns;
    bool cod;
    bool blackShot;  // the avatar fires BlackBullets
    bool sunrise;    // the avatar's laser is Sunrise
};

class ModuleEffects : public ModuleTest, public ::testing::WithParamInterface<ModuleRow> {};

// Checks the published numbers first and then fires the avatar, so that a swapped template is
// proven by what comes out and not just by a field.
TEST_P(ModuleEffects, AppliesTheModuleAndPublishesTheRunValues) {
    const ModuleRow& row = GetParam();
    store().set(keys::kActiveModule, row.module);
    ModuleManager& mm = run();
    // run() passes 0 as the scene's choice here, so the row with -3 ends at 0 and shows that a
    // negative stored number is ignored.
    EXPECT_EQ(mm.ActiveModuleID, row.module > 0 ? row.module : 0) << "0 or less: the scene's choice";
    EXPECT_EQ(key(keys::kLaserDamage), row.laser);
    EXPECT_EQ(key(keys::kShotDamage), row.shot);
    EXPECT_EQ(key(keys::kShotDelay), row.delay);
    EXPECT_EQ(main->speedToSet, row.speedToSet);
    EXPECT_EQ(key(keys::kHatingLose), 5.0f) << "the base speed before any module";
    EXPECT_EQ(key(keys::kHatingWin), 0.0f);
    EXPECT_EQ(gunsOn(), row.guns);
    EXPECT_EQ(cod->activeSelf(), row.cod);
    // Must come after run(), since the module decides which templates the avatar holds. For module
    // 1 this gives one black bullet, no plain shot and one plain laser.
    fireBoth();
    EXPECT_EQ(blackBullets->count(), row.blackShot ? 1u : 0u);
    EXPECT_EQ(plainShots->count(), row.blackShot ? 0u : 1u);
    EXPECT_EQ(sunrises->count(), row.sunrise ? 1u : 0u);
    EXPECT_EQ(plainLasers->count(), row.sunrise ? 0u : 1u);
}

// Two entries each, to match the two guns run() makes by default.
const std::vector<bool> kNone{false, false}, kFirst{true, false}, kBoth{true, true};
// The last row shows the values without a module: laser 0.5, shot 0.1, delay 0.8, speed 5. Read
// the other rows as differences from it. Modules 7 and 10 start out equal to it, because their
// effect comes from the adaptive loop during the run.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleEffects,
    ::testing::Values(ModuleRow{1, 0.5f, 0.1f, 0.8f * 1.4f, 5, kNone, false, true, false},
                      ModuleRow{2, 0.5f, 0.1f, 0.8f, 5, kFirst, false, false, false},
                      ModuleRow{3, 1.0f, 0.1f, 0.8f, 5, kNone, false, false, true},
                      ModuleRow{4, 0.5f, 0.1f, 0.4f, 5 * 0.7f, kNone, false, false, false},
                      ModuleRow{5, 0.5f, 0.1f + 0.3f, 0.8f - 0.2f, 5, kNone, false, false, false},
                      ModuleRow{6, 0.5f, 0.1f, 0.8f, 5, kBoth, false, false, false},
                      ModuleRow{7, 0.5f, 0.1f, 0.8f, 5, kNone, false, false, false},
                      ModuleRow{8, 0.5f, 0.1f, 0.8f, 5, kBoth, false, false, false},
                      ModuleRow{9, 0.5f, 0.1f + 0.5f, 0.8f, 3, kBoth, true, false, true},
                      ModuleRow{10, 0.5f, 0.1f, 0.8f, 5, kNone, false, false, false},
                      ModuleRow{-3, 0.5f, 0.1f, 0.8f, 5, kNone, false, false, false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the minus sign of -3 has to
        // be replaced by a word.
        return info.param.module < 0 ? std::string("negative") : "m" + std::to_string(info.param.module);
    });

// The table repeats the code's own arithmetic. This test compares with plain decimals instead,
// allowing for rounding: 0.1 + 0.3 is 0.4 and 0.8 - 0.2 is 0.6.
TEST_F(ModuleTest, ModuleFiveGivesTheSinglePrecisionSums) {
    store().set(keys::kActiveModule, 5);
    run();
    EXPECT_FLOAT_EQ(key(keys::kShotDamage), 0.4f);
    EXPECT_FLOAT_EQ(key(keys::kShotDelay), 0.6f);
}

// The order matters: (0.8 - 0.1) * 0.5 gives 0.35, while halving first and subtracting afterwards
// would give 0.3.
TEST_F(ModuleTest, DelayAddonShortensTheShotDelayBeforeTheModule) {
    store().set(keys::kDelayAddon, 0.1f);
    store().set(keys::kActiveModule, 4);
    run();
    EXPECT_EQ(key(keys::kShotDelay), (0.8f - 0.1f) * 0.5f);
}

// Module 3 takes effect with laser damage 1.0, yet the stored choice stays 0, so the scene's
// choice does not leak into later runs.
TEST_F(ModuleTest, SceneChoiceAppliesWhenNoneIsStored) {
    ModuleManager& mm = run(3);
    EXPECT_EQ(mm.ActiveModuleID, 3);
    EXPECT_EQ(key(keys::kLaserDamage), 1.0f);
    EXPECT_EQ(store().get(keys::kActiveModule), 0);
}

TEST_F(ModuleTest, StoredChoiceOverridesTheScene) {
    store().set(keys::kActiveModule, 5);
    ModuleManager& mm = run(3);
    EXPECT_EQ(mm.ActiveModuleID, 5);
}

// Module 7 differs from module 3 above in that the scene's choice is written to the store.
TEST_F(ModuleTest, AdaptiveModuleFromTheSceneIsStoredForLaterRuns) {
    run(7);
    EXPECT_EQ(store().get(keys::kActiveModule), 7);
}

// Pairs a module with fewer guns than it switches on in the full table.
struct ShortGunsRow {
    int module;
    int guns;
};
class ShortGunLists : public ModuleTest, public ::testing::WithParamInterface<ShortGunsRow> {};

// With no guns the loop checks nothing. The case then shows that the manager gets past the short
// list and still publishes a shot delay.
TEST_P(ShortGunLists, SwitchOnWhatIsThereAndStillPublish) {
    store().set(keys::kActiveModule, GetParam().module);
    run(0, GetParam().guns);
    for (bool on : gunsOn()) EXPECT_TRUE(on);
    EXPECT_GT(key(keys::kShotDelay), 0.0f);
}
// Module 2 wants one gun and modules 6, 8 and 9 want two, so each row is at least one short.
INSTANTIATE_TEST_SUITE_P(Lists, ShortGunLists,
                         ::testing::Values(ShortGunsRow{2, 0}, ShortGunsRow{6, 1}, ShortGunsRow{6, 0},
                                           ShortGunsRow{8, 0}, ShortGunsRow{9, 0}),
                         [](const auto& info) {
                             return "m" + std::to_string(info.param.module) + "guns" + std::to_string(info.param.guns);
                         });

TEST_F(ModuleTest, AdaptiveLoopGrowsFromTheModuleValues) {
    ModuleManager& mm = run();
    store().set(keys::kHatingWin, 0.3f);
    // The first pass runs within startRoutine, which is why the values can be checked without
    // advancing time.
    mm.startRoutine(mm.MobileUpdate());
    EXPECT_FLOAT_EQ(key(keys::kShotDamage), 0.1f + 0.3f);
    EXPECT_FLOAT_EQ(key(keys::kLaserDamage), 0.5f + 0.3f);
    EXPECT_FLOAT_EQ(key(keys::kShotDelay), 0.8f - 0.3f);
    // Tells the base from the last result: 0.1 + 0.4 gives 0.5, whereas adding to the published
    // 0.4 would give 0.8.
    store().set(keys::kHatingWin, 0.4f);
    runFor(0.1);
    EXPECT_FLOAT_EQ(key(keys::kShotDamage), 0.1f + 0.4f) << "from the base, not the last published value";
    // 0.7 is the limit where the loop stops publishing. Were it still writing, the shot damage
    // would become 0.8.
    store().set(keys::kHatingWin, 0.7f);
    runFor(0.3);
    EXPECT_FLOAT_EQ(key(keys::kShotDamage), 0.1f + 0.4f) << "at 0.7 nothing is rewritten";
}

// While kHatingLose is below 6 the loop writes it into the controller's speed, overriding what the
// controller set itself. The steps check the first pass, a later pass and the limit.
TEST_F(ModuleTest, AdaptiveLoopForcesTheSpeedBelowSix) {
    ModuleManager& mm = run();
    // Set after run(), which publishes 5 to this key, and before Module10(), whose first pass
    // already applies it.
    store().set(keys::kHatingLose, 5.95f);
    frames(1);
    main->OnClickDown();
    mm.Module10();
    EXPECT_EQ(main->speed, 5.95f);
    main->OnClickDown();  // a reversal boosts the speed
    EXPECT_EQ(main->speed, 8.0f);
    // Time for another pass, which takes the boosted 8 back to 5.95.
    runFor(0.1);
    EXPECT_EQ(main->speed, 5.95f);
    // Exactly 6 lies outside the forced range. After the release the controller's own 5 remains,
    // where a loop still writing would leave 6.
    store().set(keys::kHatingLose, 6.0f);
    main->OnClickUp();
    runFor(0.3);
    EXPECT_EQ(main->speed, 5.0f) << "from 6 on the speed is left to the controller";
}

// A level-up has to change the loop's base as well as the published delay: 0.8 - 0.15 is 0.65, and
// the loop then takes off 0.1 to reach 0.55. From the old base it would be 0.7.
TEST_F(ModuleTest, LevelUpShortensTheDelayAndTheLoopUsesIt) {
    ModuleManager& mm = run();
    mm.lvlUp(0.15f);
    EXPECT_FLOAT_EQ(key(keys::kShotDelay), 0.65f);
    store().set(keys::kHatingWin, 0.1f);
    mm.startRoutine(mm.MobileUpdate());
    EXPECT_FLOAT_EQ(key(keys::kShotDelay), 0.55f);
}

TEST_F(ModuleTest, LoopEndsWithItsObject) {
    ModuleManager& mm = run();
    // Started while the win value is still 0, so the first pass leaves the shot damage at 0.1.
    // With 0.2 stored earlier, that pass would already have raised it.
    mm.Module10();
    store().set(keys::kHatingWin, 0.2f);
    // The manager goes with the root. A loop that outlived it would publish 0.3 during the next
    // 0.3 seconds.
    engine.destroy(*root);
    runFor(0.3);
    EXPECT_FLOAT_EQ(key(keys::kShotDamage), 0.1f);
}

// ---------------------------------------------------------------- the award

class AwardTest : public testing::RunFixture {
protected:
    // Makes a panel that awards under default settings once the score fits. Store the score and
    // owned modules before calling. The configure function runs last and so overrides the
    // defaults; an empty one is skipped.
    ModuleGet& panel(const std::function<void(ModuleGet&)>& configure) {
        SceneObject& o = object("end panel");
        engine.build([&] {
            text = &o.add<af::Text>();
            // A marker text that awarded() looks for. It is set before the ModuleGet exists, so an
            // award can replace it.
            text->text = "no module";
        });
        return make<ModuleGet>(o, [&](ModuleGet& g) {
            // A roll succeeds when it is not above the chance, and 99 lets the tests of other
            // rules count on success.
            g.chance = 99;
            g.Min = 10;
            g.Max = 100;
            // The lower bound is excluded and the upper one included, so 0 and 9 draw from 1 to 9.
            g.moduleMin = 0;
            g.moduleMax = 9;
            g.text = text;
            g.TextColor = Color{1, 0, 0, 1};
            if (configure) configure(g);
        });
    }
    bool awarded() const { return text->text != "no module"; }
    af::Text* text = nullptr;
};

struct WindowRow {
    float score;
    bool eligible;
};
class AwardWindow : public AwardTest, public ::testing::WithParamInterface<WindowRow> {};

// With 10 and 100 as limits, 9 and 100 fail while 10 and 99 win. The count of opened modules must
// move together with the label.
TEST_P(AwardWindow, ScoreMustBeAtLeastMinAndBelowMax) {
    store().set(keys::kScore, GetParam().score);
    panel({});
    EXPECT_EQ(awarded(), GetParam().eligible);
    EXPECT_EQ(store().get(keys::kModulesOpened), GetParam().eligible ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Scores, AwardWindow,
                         ::testing::Values(WindowRow{9, false}, WindowRow{10, true}, WindowRow{99, true},
                                           WindowRow{100, false}),
                         [](const auto& info) { return "score" + testing::rowName(info.param.score); });

TEST_F(AwardTest, AwardsADrawnModuleAndNamesIt) {
    store().set(keys::kScore, 50.0f);
    panel([](ModuleGet& g) {
        g.moduleMin = 8;
        g.moduleMax = 9;  // draws 9 only
    });
    EXPECT_EQ(text->text, "Obtained: CEREMONY OF DESTRUCTION");
    EXPECT_EQ(text->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(store().get(keys::moduleKey(9)), 1);
    EXPECT_EQ(store().get(keys::kModulesOpened), 1);
}

// Only module 2 is free in the range, so the result is fixed even when the first draw hits module
// 1.
TEST_F(AwardTest, DrawsAgainForAnOwnedModule) {
    store().set(keys::kScore, 50.0f);
    store().set(keys::moduleKey(1), 1);
    panel([](ModuleGet& g) {
        g.moduleMin = 0;
        g.moduleMax = 2;  // draws 1 or 2
    });
    EXPECT_EQ(text->text, "Obtained: CHAOS");
    EXPECT_EQ(store().get(keys::moduleKey(2)), 1);
}

// Drawing again must come to an end when nothing is left to draw. Otherwise this test would hang.
TEST_F(AwardTest, EveryModuleOwnedEndsWithoutAward) {
    store().set(keys::kScore, 50.0f);
    for (int n = 1; n <= 9; ++n) store().set(keys::moduleKey(n), 1);
    panel({});
    EXPECT_FALSE(awarded());
    EXPECT_EQ(store().get(keys::kModulesOpened), 0);
}

// The colour is checked too, because TextColor may be applied only with an award.
TEST_F(AwardTest, FailedRollChangesNothing) {
    store().set(keys::kScore, 50.0f);
    panel([](ModuleGet& g) { g.chance = -1; });  // below every roll
    EXPECT_FALSE(awarded());
    EXPECT_EQ(text->color, Color{});
}

// A statistical check: about one win in a hundred means 30 in 3000 tries. The limits of 10 and 60
// are wide enough that chance alone hardly ever breaks them.
TEST_F(AwardTest, ChanceZeroSucceedsOnlyOnARollOfZero) {
    store().set(keys::kScore, 50.0f);
    int wins = 0;
    for (int i = 0; i < 3000; ++i) {
        // Taken away again before each try, since after the first win module 9 would count as
        // owned and no later try could succeed.
        store().set(keys::moduleKey(9), 0);
        panel([](ModuleGet& g) {
            g.chance = 0;
            g.moduleMin = 8;
            g.moduleMax = 9;
        });
        // panel() points text at the newest label, so this counts the current try only.
        wins += awarded();
    }
    EXPECT_GT(wins, 10);
    EXPECT_LT(wins, 60);
}

// A number past the named modules must leave no trace: no ownership key, no raised count and no
// new text, just the log line.
TEST_F(AwardTest, NumberWithoutANameAwardsNothing) {
    store().set(keys::kScore, 50.0f);
    panel([](ModuleGet& g) {
        g.moduleMin = 9;
        g.moduleMax = 10;  // draws 10 only
    });
    EXPECT_FALSE(awarded());
    EXPECT_EQ(store().get(keys::moduleKey(10)), 0);
    EXPECT_EQ(store().get(keys::kModulesOpened), 0);
    EXPECT_TRUE(logged("ModuleGet: module 10 has no name; nothing awarded"));
}

}  // namespace
}  // namespace af
