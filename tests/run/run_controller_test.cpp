// The run controller: the first press, reversals, the end of a run and the lucky slow motion.
#include <gtest/gtest.h>

#include <cstdint>

#include "loadout/ad_hooks.h"
#include "loadout/module_manager.h"
#include "platform/core/input.h"
#include "run/enemy.h"
#include "run/spawner.h"
#include "run/gun.h"
#include "run/run_controller.h"
#include "run/avatar.h"
#include "run/scoring.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"
#include "tests/support/fake_ads.h"

namespace af {
namespace {

using testing::Made;

// Drives a Main through a whole run: waiting, first press, reversals, loss and pay-out. buildRun()
// creates the scene and connects its parts, while press() and release() queue Space and run the
// one frame in which it is handled. Results are read from Main's fields, the body's velocity,
// generator::start and the store, and recording templates count the shots. Cases that need another
// set of parts build the scene themselves and call OnClickDown and OnClickUp directly.
class MainTest : public testing::RunFixture {
protected:
    // A player object with a body and the controller; the avatar is a child with its
    // animation controller; guns, music and the end panels are separate objects.
    void buildRun(float speedToSet = 5, int guns = 0, const std::function<void(Main&)>& extra = {}) {
        root = &object("run", "Untagged");
        engine.build([&] { body = &root->add<Body>(); });
        avatarObj = &object("ziku", "Player", root);
        engine.build([&] { avatarAnim = &avatarObj->add<Animator>(); });
        avatar = &make<player2>(*avatarObj, [&](player2& p) { p.shot = tmpl("shot", shots, "ziku_shot"); });
        clk = &object("tap to start", "clk");
        musicObj = &object("music");
        gameoverObj = &object("gameover");
        // Both end panels start hidden, so whichever one is active after a loss was shown by Lose.
        gameoverObj->setActive(false);
        ifTrue = &object("if true");
        ifTrue->setActive(false);
        for (int i = 0; i < guns; ++i) {
            SceneObject& g = object("gun" + std::to_string(i));
            gunObjs.push_back(&g);
            make<Gun>(g, [&](Gun& gun) { gun.Shot = tmpl("gun shot", gunShots); });
        }
        main = &make<Main>(*root, [&](Main& m) {
            m.speedToSet = speedToSet;
            m.rb = body;
            m.player = avatarObj;
            m.music = musicObj;
            m.gameover = gameoverObj;
            m.ifTrueObj = ifTrue;
            for (auto* g : gunObjs) m.Guns.push_back(g);
            if (extra) extra(m);
        });
        // The avatar and the controller refer to each other. Main was given the avatar's object
        // while being built, so the link back can be set only now.
        avatar->main = main;
        store().set(keys::kShotDelay, 0.8f);
    }

    void press() {
        engine.input().queuePress(Key::Space);
        frames(1);
    }
    void release() {
        engine.input().queueRelease(Key::Space);
        frames(1);
    }

    SceneObject* root = nullptr;
    SceneObject* avatarObj = nullptr;
    SceneObject* clk = nullptr;
    SceneObject* musicObj = nullptr;
    SceneObject* gameoverObj = nullptr;
    SceneObject* ifTrue = nullptr;
    std::vector<SceneObject*> gunObjs;
    Body* body = nullptr;
    Animator* avatarAnim = nullptr;
    player2* avatar = nullptr;
    Main* main = nullptr;
    std::shared_ptr<Made> shots = std::make_shared<Made>();
    std::shared_ptr<Made> gunShots = std::make_shared<Made>();
};

TEST_F(MainTest, WaitsWithZeroVelocityUntilTheFirstPress) {
    buildRun();
    body->setVelocity({3, 3});
    frames(5);
    EXPECT_EQ(body->velocity(), Vec2(0, 0));
    EXPECT_FALSE(main->Started);
    EXPECT_FALSE(generator::start);
    EXPECT_EQ(shots->count(), 0u);
    EXPECT_TRUE(clk->activeSelf());
}

TEST_F(MainTest, ARunWaitsForItsOwnPressWhateverTheLastSceneLeftOn) {
    // The flag is static and outlives a scene. It is set before buildRun so that the new
    // controller, not the test, has to clear it while waiting for a press.
    generator::start = true;  // a run left mid-way, by L or a room
    buildRun();
    frames(5);
    EXPECT_FALSE(generator::start);
    press();
    EXPECT_TRUE(generator::start);
}

TEST_F(MainTest, FirstPressStartsTheRunAndMovesUp) {
    buildRun(5);
    press();
    EXPECT_TRUE(main->Started);
    EXPECT_TRUE(generator::start);
    EXPECT_FALSE(clk->activeSelf());
    EXPECT_EQ(main->speed, 5.0f);
    EXPECT_EQ(main->directionVertical, 1);
    EXPECT_EQ(shots->count(), 1u) << "the first shot leaves at once";
    frames(1);
    EXPECT_EQ(body->velocity(), Vec2(0, 5));
}

TEST_F(MainTest, LaterPressReversesAndBoostsWhileHeld) {
    buildRun(5);
    press();
    release();
    // The second press turns the direction from 1 to -1 and raises the speed to 5 * 1.6 = 8. The
    // release takes back the boost and the "Burned" flag but keeps the new direction.
    press();
    EXPECT_EQ(main->directionVertical, -1);
    EXPECT_FLOAT_EQ(main->speed, 5 * 1.6f);
    EXPECT_TRUE(avatarAnim->getBool("Burned"));
    frames(1);
    EXPECT_FLOAT_EQ(body->velocity().y, -5 * 1.6f);
    release();
    EXPECT_EQ(main->speed, 5.0f);
    EXPECT_EQ(main->directionVertical, -1);
    EXPECT_FALSE(avatarAnim->getBool("Burned"));
    frames(1);
    EXPECT_EQ(body->velocity(), Vec2(0, -5));
}

TEST_F(MainTest, PressAndReleaseInOneFrameReverseAndEndAtBaseSpeed) {
    buildRun(5);
    press();
    release();
    // Both events wait for the same frame. The press has to be handled before the release, or the
    // boosted speed of 8 would remain after the key is up.
    engine.input().queuePress(Key::Space);
    engine.input().queueRelease(Key::Space);
    frames(1);
    EXPECT_EQ(main->directionVertical, -1);
    EXPECT_EQ(main->speed, 5.0f);
}

TEST_F(MainTest, ReleaseBeforeAnyPressMovesButNeverStarts) {
    buildRun(5);
    // The release sets the speed to 5 without starting anything. A press counts as the first when
    // the speed is still 0, not when Started is false, so the press below reverses and the start
    // steps are skipped for good.
    main->OnClickUp();  // the tap area released without a press on it
    frames(2);
    EXPECT_EQ(main->speed, 5.0f);
    EXPECT_EQ(body->velocity(), Vec2(0, 5));
    press();
    EXPECT_EQ(main->directionVertical, -1) << "the press counts as a reversal";
    EXPECT_FALSE(main->Started);
    EXPECT_FALSE(generator::start);
    EXPECT_EQ(shots->count(), 0u);
    EXPECT_TRUE(clk->activeSelf());
}

// With a base speed of 0 the speed is still 0 after the first press, so the second one looks like
// a first press too: the direction stays 1. Both shots come at once, well inside the 0.8 s shot
// delay.
TEST_F(MainTest, ZeroBaseSpeedRunsTheFirstPressStepsOnEveryPress) {
    buildRun(0);
    press();
    release();
    press();
    EXPECT_EQ(shots->count(), 2u) << "each press starts one more shooting routine";
    EXPECT_EQ(main->directionVertical, 1);
}

// A quarter of the 0.8 s shot delay is 0.2 s, so the guns are due at 0, 0.2, 0.4 and 0.6 s. The
// third is inactive and is passed over at 0.4, but the fourth does not move up into its place.
TEST_F(MainTest, GunsStartAQuarterShotDelayApartSkippingInactiveOnes) {
    buildRun(5, 4);
    gunObjs[2]->setActive(false);
    press();
    auto sent = [&] {
        std::vector<bool> s;
        for (auto* g : gunObjs) s.push_back(g->get<Gun>()->send);
        return s;
    };
    EXPECT_EQ(sent(), (std::vector<bool>{true, false, false, false}));
    runFor(0.2);
    EXPECT_EQ(sent(), (std::vector<bool>{true, true, false, false}));
    runFor(0.2);
    EXPECT_EQ(sent(), (std::vector<bool>{true, true, false, false})) << "the inactive gun keeps its quarter";
    runFor(0.2);
    EXPECT_EQ(sent(), (std::vector<bool>{true, true, false, true}));
}

TEST_F(MainTest, GunListShorterThanFourEndsAfterItsLastEntry) {
    buildRun(5, 3);
    press();
    runFor(0.5);
    for (auto* g : gunObjs) EXPECT_TRUE(g->get<Gun>()->send);
    runFor(0.5);
    // The three guns are due by 0.4 s. After a full second the routine that starts them must have
    // ended at the end of the list, not reached for a fourth entry.
    EXPECT_EQ(engine.routineCount(), 1u) << "only the avatar's shooting is left";
}

struct AdRow {
    int storedTries;
    bool offered;
};
class LoseAdOffer : public MainTest, public ::testing::WithParamInterface<AdRow> {};

// The count is tested before it is raised: a stored 0, 5 or 10 brings an offer, while 4 does not,
// although it becomes 5 in the same call. The network has to exist before Lose asks for it.
TEST_P(LoseAdOffer, OffersAnInterstitialOnEveryFifthTry) {
    store().set(keys::kTryCount, GetParam().storedTries);
    testing::FakeAds ads;
    ads.interstitialReady = true;
    buildRun();
    frames(1);
    main->Lose();
    EXPECT_EQ(ads.shows.size(), GetParam().offered ? 1u : 0u);
    EXPECT_EQ(store().get(keys::kTryCount), GetParam().storedTries + 1);
}
INSTANTIATE_TEST_SUITE_P(Tries, LoseAdOffer,
                         ::testing::Values(AdRow{0, true}, AdRow{1, false}, AdRow{4, false}, AdRow{5, true},
                                           AdRow{6, false}, AdRow{10, true}),
                         [](const auto& info) { return "tries" + std::to_string(info.param.storedTries); });

// A save whose count reached the largest int keeps it there.
TEST_F(MainTest, TryCountStopsAtTheLargestInt) {
    // Adding one here would overflow a signed int, which C++ leaves undefined.
    store().set(keys::kTryCount, INT32_MAX);
    buildRun();
    frames(1);
    main->Lose();
    EXPECT_EQ(store().get(keys::kTryCount), INT32_MAX);
}

struct PayRow {
    float score;
    float paid;
};
class LosePays : public MainTest, public ::testing::WithParamInterface<PayRow> {};

TEST_P(LosePays, RoundsTheScoreHalvesToEvenAndPaysIt) {
    store().set(keys::kUnitCount, 100.0f);
    buildRun();
    frames(1);
    // Set after the first frame, so that nothing run at start-up can change it before Lose reads
    // it. 7.5 becomes 8 and 6.5 becomes 6, and the rounded number is both stored and paid: 100 + 8
    // = 108.
    store().set(keys::kScore, GetParam().score);
    main->Lose();
    EXPECT_EQ(store().get(keys::kScore), GetParam().paid);
    EXPECT_EQ(store().get(keys::kUnitCount), 100 + GetParam().paid);
}
// rowName keeps two decimals, which tells 12.49 from 12.5 in the test names: score12_49 and
// score12_50.
INSTANTIATE_TEST_SUITE_P(Scores, LosePays,
                         ::testing::Values(PayRow{7.5f, 8}, PayRow{6.5f, 6}, PayRow{12.5f, 12}, PayRow{13.5f, 14},
                                           PayRow{12.49f, 12}, PayRow{0, 0}),
                         [](const auto& info) { return "score" + testing::rowName(info.param.score); });

TEST_F(MainTest, LoseRemovesTheRunAndShowsTheEndPanel) {
    buildRun(5, 2);
    press();
    frames(2);
    main->Lose();
    EXPECT_TRUE(main->GO);
    EXPECT_FALSE(generator::start);
    EXPECT_TRUE(gameoverObj->activeSelf());
    EXPECT_FALSE(ifTrue->activeSelf());
    frames(1);
    EXPECT_FALSE(main->rb) << "the body goes";
    EXPECT_NE(engine.find("run"), nullptr) << "its object stays";
    EXPECT_EQ(engine.find("ziku"), nullptr);
    EXPECT_EQ(engine.find("music"), nullptr);
    EXPECT_EQ(engine.find("gun0"), nullptr);
    EXPECT_EQ(engine.find("gun1"), nullptr);
    // The frame above has cleared the avatar. Three seconds hold more than three shot delays of
    // 0.8 s, so a shooting routine that outlived it would show in the count.
    const auto before = shots->count();
    runFor(3);
    EXPECT_EQ(shots->count(), before) << "the avatar's shooting ends with it";
}

TEST_F(MainTest, EndPanelIsTheAlternativeWhenNeeded) {
    buildRun(5, 0, [](Main& m) { m.IsNeeded = true; });
    frames(1);
    main->Lose();
    EXPECT_TRUE(ifTrue->activeSelf());
    EXPECT_FALSE(gameoverObj->activeSelf());
}

TEST_F(MainTest, SecondLoseInTheSameRunPaysNothingMore) {
    testing::FakeAds ads;
    ads.interstitialReady = true;
    store().set(keys::kUnitCount, 10.0f);
    buildRun();
    frames(1);
    store().set(keys::kScore, 7.5f);
    main->Lose();
    // 7.5 is paid as 8 on top of 10. A second payment would give 26 units, and a second count
    // would give 2 tries.
    main->Lose();
    EXPECT_EQ(store().get(keys::kUnitCount), 18.0f);
    EXPECT_EQ(store().get(keys::kTryCount), 1);
    EXPECT_EQ(ads.shows.size(), 1u);
}

TEST_F(MainTest, WhatIsStillFlyingAfterTheLossAddsNothingToThePaidScore) {
    store().set(keys::kKilledScore, 2.0f);
    store().set(keys::kShotDamage, 1.0f);
    buildRun();
    scoreCheck& zone = make<scoreCheck>(object("score zone"));
    SceneObject& enemyObj = object("enemy", "boom");
    destroyer& enemy = make<destroyer>(enemyObj, [](destroyer& d) {
        d.SetHP = true;
        d.HP = 1;
    });
    frames(1);
    zone.onTriggerEnter(collider("boom"));
    // Overwrites whatever the first contact scored, so the sums below are known: 4.5 rounds to the
    // even 4. The later zone contact and the kill, worth 2 while a run lasts, must then leave both
    // the score and the units at 4.
    store().set(keys::kScore, 4.5f);
    main->Lose();
    ASSERT_EQ(store().get(keys::kScore), 4.0f);
    zone.onTriggerEnter(collider("boom"));
    enemy.onTriggerEnter(collider("ziku_shot"));
    EXPECT_TRUE(enemyObj.destroyed()) << "the enemy still dies";
    EXPECT_EQ(store().get(keys::kScore), 4.0f);
    EXPECT_EQ(store().get(keys::kUnitCount), 4.0f);
}

TEST_F(MainTest, NothingMovesTheBodyAfterGameOver) {
    buildRun(5);
    press();
    frames(1);
    main->GO = true;  // as Lose leaves it, but keeping the body to look at
    body->setVelocity({0, 0});
    frames(3);
    EXPECT_EQ(body->velocity(), Vec2(0, 0));
}

TEST_F(MainTest, FlyModeNeverSetsTheVelocity) {
    buildRun(5, 0, [](Main& m) { m.flymode = true; });
    press();
    // Without flymode the controller would overwrite this in the next frames, as the waiting and
    // reversal cases show; here it has to survive three of them.
    body->setVelocity({1, 1});
    frames(3);
    EXPECT_EQ(body->velocity(), Vec2(1, 1));
    EXPECT_EQ(body->pendingForceUp(), 0.0f) << "nothing sets fly, so no force either";
}

TEST_F(MainTest, LuckyLeavesTheTimeScaleAtTheNinthStep) {
    buildRun();
    frames(1);
    main->Lucky();
    // Adds 0.1 step by step in float because the comparison is exact, and repeated addition need
    // not give the same bits as 0.9f. No frame runs after Lucky, so the nine steps have to happen
    // inside the call.
    float x = 0.1f;
    for (int i = 0; i < 8; ++i) x += 0.1f;
    EXPECT_EQ(engine.time().timeScale, x);
    EXPECT_NEAR(engine.time().timeScale, 0.9f, 1e-6f);
    engine.time().timeScale = 1;
    runFor(120);
    EXPECT_EQ(engine.time().timeScale, 1.0f) << "the waits change nothing when they end";
}

TEST_F(MainTest, RewardAsksForARewardedVideo) {
    {
        testing::FakeAds ads;
        buildRun();
        main->reward();
        ASSERT_EQ(ads.shows.size(), 1u);
        EXPECT_EQ(ads.shows[0].style, AdNetwork::kStyleRewardedVideo);
        EXPECT_EQ(ads.shows[0].placement, "UnitsReward");
    }
    main->reward();  // no advertising network: nothing happens
}

TEST_F(MainTest, AdaptiveModuleLoopStartsAtTheFirstPress) {
    store().set(keys::kActiveModule, 7);
    root = &object("run");
    ModuleManager* mm = nullptr;
    engine.build([&] {
        body = &root->add<Body>();
        // The manager is added before Main and nothing assigns its main field. Both are added in
        // one build scope, so Main already exists when the manager is awoken and can be found on
        // the same object.
        mm = &root->add<ModuleManager>();
        main = &root->add<Main>();
        main->speedToSet = 4;
        main->rb = body;
    });
    ASSERT_EQ(mm->main.get(), main);
    store().set(keys::kHatingLose, 3.0f);
    frames(1);
    main->OnClickDown();
    EXPECT_EQ(main->speed, 4.0f) << "the first tap's own speed comes after the loop's first pass";
    // Later passes of the loop take over from the first tap: within 0.15 s the speed moves from
    // speedToSet's 4 to the 3 stored under kHatingLose.
    runFor(0.15);
    EXPECT_EQ(main->speed, 3.0f);
}

TEST_F(MainTest, MissingOptionalPartsAreSkipped) {
    root = &object("bare");
    // No body, avatar, music, guns or panels are connected. Two presses, a release and a loss must
    // still change the controller's own state: the second press reverses to -1, and Lose sets GO.
    main = &make<Main>(*root, [](Main& m) { m.speedToSet = 2; });
    frames(1);
    main->OnClickDown();
    main->OnClickDown();
    main->OnClickUp();
    frames(2);
    main->Lose();
    frames(1);
    EXPECT_TRUE(main->GO);
    EXPECT_EQ(main->directionVertical, -1);
}

}  // namespace
}  // namespace af
