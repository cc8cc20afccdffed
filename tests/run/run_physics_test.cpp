// The run's behaviours on the real physics layer, where the timing of contacts matters.
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "run/enemy.h"
#include "run/run_controller.h"
#include "run/scroll_motion.h"
#include "run/avatar.h"
#include "run/scoring.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

// Runs the avatar, enemy, scrolling and scoring behaviours on a real PhysicsSystem, so contacts
// come from overlapping trigger boxes at the step where they happen, not from direct calls.
// solid() makes the bodies, and buildAvatar() puts the run and the avatar behaviour on one of
// them. The tests then advance frames and read the outcome from the store or from the objects.
class RunPhysics : public testing::RunFixture {
protected:
    // Gravity is off so that a dynamic body stays where it was put. Type and size are set inside
    // build, before the new components wake.
    SceneObject& solid(const std::string& name, const std::string& tag, Vec2 at, Vec2 size,
                       BodyType type = BodyType::Kinematic) {
        SceneObject& o = object(name, tag);
        o.setPosition(at);
        engine.build([&] {
            Body& b = o.add<Body>();
            b.type = type;
            b.gravityScale = 0;
            Collider& c = o.add<Collider>();
            c.size = size;
            c.isTrigger = true;
        });
        return o;
    }

    // The avatar on the player object itself, with the body; the shown sprite is a child.
    void buildAvatar(Vec2 at = {-5, 0}) {
        runObj = &solid("ziku", "Player", at, {0.6f, 0.6f}, BodyType::Dynamic);
        sprite = &object("sprite", "Untagged", runObj);
        // The run points to the sprite and the avatar points to the run, so they are made in that
        // order.
        run = &make<Main>(*runObj, [&](Main& m) {
            m.rb = runObj->get<Body>();
            m.player = sprite;
            m.speedToSet = 4;
        });
        avatar = &make<player2>(*runObj, [&](player2& p) { p.main = run; });
    }

    PhysicsSystem physics{engine};
    SceneObject* runObj = nullptr;
    SceneObject* sprite = nullptr;
    Main* run = nullptr;
    player2* avatar = nullptr;
};

TEST_F(RunPhysics, TwoBombsInOneStepEndTheRunOnce) {
    store().set(keys::kUnitCount, 10.0f);
    buildAvatar();
    solid("bomb a", "boom", {-5, 0.2f}, {0.5f, 0.5f});
    solid("bomb b", "boom", {-5, -0.2f}, {0.5f, 0.5f});
    frames(1);
    store().set(keys::kScore, 6.5f);
    frames(3);
    EXPECT_EQ(loggedCount("  LUCKYSYS: unluck"), 2u) << "both contacts reach the avatar";
    EXPECT_TRUE(run->GO);
    // 10 units plus 6 for the score of 6.5; a second payout would give 22.
    EXPECT_EQ(store().get(keys::kUnitCount), 16.0f);
    EXPECT_EQ(store().get(keys::kTryCount), 1);
}

TEST_F(RunPhysics, StayingOnTheUpperWallWrapsToTheBottom) {
    buildAvatar({-5, 3.2f});
    // The wall's lower edge is at 3.4 and the avatar's top at 3.5, so they overlap from the start.
    solid("top wall", "upperWall", {0, 3.6f}, {40, 0.4f}, BodyType::Static);
    engine.frame(0.04f);  // enter, then the first stay asks for the move
    EXPECT_NEAR(runObj->position().y, 3.2f, 1e-3f);
    engine.frame(0.02f);  // taken at the next step
    EXPECT_NEAR(runObj->position().y, -3.6f, 1e-3f);
}

TEST_F(RunPhysics, ScrollingBombScoresOnceAsItPassesTheZone) {
    store().set(keys::kSpeed, -6.0f);
    make<scoreCheck>(solid("score zone", "Untagged", {-4, 0}, {0.2f, 10}, BodyType::Static));
    SceneObject& bomb = solid("bomb", "boom", {-2, 1}, {0.5f, 0.5f});
    make<move>(bomb, [](move& m) { m.GlobalSpeed = true; });
    // The facing edges start 1.65 apart, which takes 0.275 s at 6 units a second. After 0.2 s
    // there is no contact yet; after 0.5 s the bomb is near -5, wholly past the zone.
    runFor(0.2);
    EXPECT_EQ(store().get(keys::kScore), 0.0f);
    runFor(0.3);
    EXPECT_LT(bomb.position().x, -4.5f);
    EXPECT_EQ(store().get(keys::kScore), 1.0f);
    EXPECT_EQ(store().get(keys::kPoints), 1);
}

TEST_F(RunPhysics, ShotKillsAnEnemyOnContactAndItPays) {
    store().set(keys::kShotDamage, 1.0f);
    store().set(keys::kKilledScore, 2.0f);
    SceneObject& enemy = solid("enemy", "boom", {0, 0}, {1, 1});
    make<destroyer>(enemy, [](destroyer& d) {
        d.SetHP = true;
        d.HP = 1;
    });
    // A Ref turns false once its object is destroyed, so it can be asked after the kill.
    Ref<SceneObject> enemyRef(enemy);
    frames(1);
    solid("shot", "ziku_shot", {0, 0}, {0.2f, 0.2f});
    frames(3);
    EXPECT_FALSE(enemyRef);
    EXPECT_EQ(store().get(keys::kScore), 2.0f);
}

}  // namespace
}  // namespace af
