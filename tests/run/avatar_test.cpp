// The avatar's shooting, its luck roll, the wrap through the walls, the guns and the shield.
#include <gtest/gtest.h>

#include "loadout/music.h"
#include "platform/audio/audio.h"
#include "run/gun.h"
#include "run/run_controller.h"
#include "run/avatar.h"
#include "run/shield.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

using testing::Made;

// Sets up a player under a moving run object and checks what its routines and contacts do. A test
// builds the avatar, calls a routine or trigger handler directly, advances time with runFor or
// frames, then reads the effects: objects made from templates, log lines, the run's GO flag, time
// scale and music pitch. The wall, shield and gun fixtures build on this one. Invulnerability is
// the static player2::godMode, shared by bomb recovery and shield, so the order of contact,
// Defense and elapsed time decides the outcome.
class AvatarTest : public testing::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        // The shot timings below count on this half second unless a test stores another delay.
        store().set(keys::kShotDelay, 0.5f);
    }

    // The player object with its body and controller, the avatar a child of it.
    player2& avatar(const std::function<void(player2&)>& configure = {}) {
        // The order matters: the run object's body must exist before Main is given it, and the
        // animator and audio source must be on the avatar's object before player2 is made there.
        runObj = &object("run");
        runObj->setPosition({-5, 1, 0});
        engine.build([&] { body = &runObj->add<Body>(); });
        run = &make<Main>(*runObj, [&](Main& m) { m.rb = body; });
        avatarObj = &object("ziku", "Player", runObj);
        engine.build([&] {
            zikuAnim = &avatarObj->add<Animator>();
            MusicComp = &avatarObj->add<AudioSource>();
        });
        SceneObject& lucky = object("lucky");
        engine.build([&] { luckyAnim = &lucky.add<Animator>(); });
        return make<player2>(*avatarObj, [&](player2& p) {
            p.shot = tmpl("shot", shots, "ziku_shot");
            p.dedEffect = tmpl("explosion", explosions);
            p.main = run;
            p.MusicComp = MusicComp;
            p.LuckyAnim = luckyAnim;
            // Runs last, so a test can replace what was set above, for example clear dedEffect or
            // main.
            if (configure) configure(p);
        });
    }

    // Filled by avatar() and null until then. The gun tests never call it, so they must not use
    // these.
    SceneObject* runObj = nullptr;
    SceneObject* avatarObj = nullptr;
    Body* body = nullptr;
    Main* run = nullptr;
    Animator* zikuAnim = nullptr;
    Animator* luckyAnim = nullptr;
    AudioSource* MusicComp = nullptr;
    // One tally per template, recording the objects made from it. The tests read count() and at()
    // from these.
    std::shared_ptr<Made> shots = std::make_shared<Made>(), explosions = std::make_shared<Made>(),
                          lasers = std::make_shared<Made>(), gunShots = std::make_shared<Made>(),
                          bursts = std::make_shared<Made>();
};

// The fixture never assigns p.zikuAnim, so a match shows that player2 found the animator on its
// own object.
TEST_F(AvatarTest, FindsItsOwnAnimationControllerAtCreation) {
    player2& p = avatar();
    EXPECT_EQ(p.zikuAnim.get(), zikuAnim);
}

// Shots fall at 0, 0.5, 1.0 and 1.2 s. The delay drops to 0.2 at 0.55 s, while the wait that ends
// at 1.0 is already running, so just the wait after it is shorter.
TEST_F(AvatarTest, ShootingFiresAtOnceThenEveryShotDelay) {
    player2& p = avatar();
    p.startRoutine(p.Shooting());
    ASSERT_EQ(shots->count(), 1u);
    EXPECT_EQ(shots->at(0).position(), avatarObj->position());
    EXPECT_EQ(shots->at(0).parent(), nullptr) << "a free object";
    runFor(0.45);
    EXPECT_EQ(shots->count(), 1u);
    runFor(0.1);
    EXPECT_EQ(shots->count(), 2u);
    store().set(keys::kShotDelay, 0.2f);  // read anew before every wait
    runFor(0.5);
    EXPECT_EQ(shots->count(), 3u) << "the wait already begun keeps its length";
    runFor(0.21);
    EXPECT_EQ(shots->count(), 4u);
}

// One shot at once and one for each of the 4 frames makes 5. A zero wait still has to give up the
// frame, or the routine would never return.
TEST_F(AvatarTest, ZeroShotDelayFiresOncePerFrame) {
    store().set(keys::kShotDelay, 0.0f);
    player2& p = avatar();
    p.startRoutine(p.Shooting());
    frames(4);
    EXPECT_EQ(shots->count(), 5u);
}

// GetShot adds a second stream of fire beside the running one: 2 shots at the start, and 2 more
// when both half-second waits end.
TEST_F(AvatarTest, GetShotDoublesTheFire) {
    player2& p = avatar();
    p.startRoutine(p.Shooting());
    p.GetShot();
    EXPECT_EQ(shots->count(), 2u);
    runFor(0.51);
    EXPECT_EQ(shots->count(), 4u);
}

// The score of 1000 is well past the luck threshold, so the loss comes from the roll and not from
// a low score.
TEST_F(AvatarTest, UnluckyBombContactEndsTheRun) {
    player2& p = avatar();
    frames(1);
    store().set(keys::kScore, 1000.0f);
    p.onTriggerEnter(collider("boom"));
    EXPECT_TRUE(logged("  LUCKYSYS: unluck"));
    ASSERT_EQ(explosions->count(), 1u);
    EXPECT_EQ(explosions->at(0).position(), avatarObj->position());
    EXPECT_TRUE(run->GO) << "with a multipleChance of 1 the roll is always 0";
}

TEST_F(AvatarTest, NoExplosionTemplateStillLoses) {
    player2& p = avatar([](player2& a) { a.dedEffect = nullptr; });
    frames(1);
    p.onTriggerEnter(collider("boom"));
    EXPECT_TRUE(run->GO);
}

// A huge multipleChance makes the unlucky roll of 0 next to impossible, and a score of exactly 50
// is already enough for luck. The recovery lasts 1.2 s: still on at 1.1, over at 1.25.
TEST_F(AvatarTest, LuckyEscapeSlowsDownThenRecovers) {
    // Differs from 1 so that the last pitch check can tell a return to the music's own pitch from
    // a plain reset to 1.
    music::MusicPitch = 1.25f;
    player2& p = avatar([](player2& a) { a.multipleChance = 1000000; });
    zikuAnim->addState("zku_flashing", AnimClip{});
    luckyAnim->addState("Splashing", AnimClip{});
    frames(1);
    store().set(keys::kScore, 50.0f);
    p.onTriggerEnter(collider("boom"));
    EXPECT_TRUE(logged("  LUCKYSYS: Lucky! /nGodmode is ON"));
    EXPECT_TRUE(player2::godMode);
    EXPECT_FALSE(run->GO);
    EXPECT_EQ(engine.time().timeScale, 0.6f) << "the recovery replaces what Lucky left";
    EXPECT_EQ(MusicComp->pitch, 0.6f);
    EXPECT_EQ(zikuAnim->currentState(), "zku_flashing");
    EXPECT_EQ(luckyAnim->currentState(), "Splashing");
    p.onTriggerEnter(collider("boom"));  // ignored while invulnerable
    EXPECT_EQ(loggedCount("  LUCKYSYS: Lucky! /nGodmode is ON"), 1u);
    runFor(1.1);
    EXPECT_TRUE(player2::godMode);
    runFor(0.15);
    EXPECT_FALSE(player2::godMode);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_EQ(MusicComp->pitch, 1.25f);
    EXPECT_TRUE(logged("Godmode is OFF"));
}

// Takes the same huge chance as the lucky escape, so the score of 49.9 alone decides that the
// contact is fatal.
TEST_F(AvatarTest, BelowTheLuckThresholdNoContactIsSurvived) {
    player2& p = avatar([](player2& a) { a.multipleChance = 1000000; });
    frames(1);
    store().set(keys::kScore, 49.9f);
    p.onTriggerEnter(collider("boom"));
    EXPECT_TRUE(run->GO);
    EXPECT_FALSE(player2::godMode);
}

TEST_F(AvatarTest, ThreeContactsInFourAreSurvivedWithAChanceOfFour) {
    player2& p = avatar([](player2& a) {
        a.multipleChance = 4;
        a.main = nullptr;  // keep the run going to roll many times
    });
    frames(1);
    store().set(keys::kScore, 60.0f);
    Collider& bomb = collider("boom");
    for (int i = 0; i < 4000; ++i) {
        // A lucky contact turns this on and further contacts are then ignored, so without clearing
        // it the rolls would stop at the first escape.
        player2::godMode = false;
        p.onTriggerEnter(bomb);
    }
    const double lucky = static_cast<double>(loggedCount("  LUCKYSYS: Lucky! /nGodmode is ON")) / 4000;
    // The spread of the share over 4000 rolls is about 0.007, so 0.03 leaves more than four times
    // that before chance alone fails the test.
    EXPECT_NEAR(lucky, 0.75, 0.03);
    // A contact must log exactly one of the two lines, so together they add up to the number of
    // contacts.
    EXPECT_EQ(loggedCount("  LUCKYSYS: unluck") + loggedCount("  LUCKYSYS: Lucky! /nGodmode is ON"), 4000u);
}

// Entering a wall does nothing, as the wrap belongs to onTriggerStay. The empty log also shows
// that no luck roll was made.
TEST_F(AvatarTest, ContactsThatAreNotBombsOrDuringGodModeChangeNothing) {
    player2& p = avatar();
    frames(1);
    p.onTriggerEnter(collider("enemy shot"));
    p.onTriggerEnter(collider("upperWall"));
    player2::godMode = true;
    p.onTriggerEnter(collider("boom"));
    EXPECT_TRUE(Log::lines().empty());
    EXPECT_FALSE(run->GO);
    EXPECT_EQ(explosions->count(), 0u);
}

// PrintTo is gtest's hook for showing a parameter, here by its tag. y has no meaning when moves is
// false.
struct WallRow {
    const char* tag;
    bool moves;
    float y;
    friend void PrintTo(const WallRow& r, std::ostream* os) { *os << r.tag; }
};
class WallWrap : public AvatarTest, public ::testing::WithParamInterface<WallRow> {};

// The move is asked of the run object's body, not of the avatar, and is read while still pending
// because no frame runs in between. The x of -5 is where avatar() put the run object, so the wrap
// changes height alone.
TEST_P(WallWrap, StayingOnAWallPutsTheAvatarAtTheOtherSide) {
    player2& p = avatar();
    p.onTriggerStay(collider(GetParam().tag));
    EXPECT_EQ(body->hasPendingMove(), GetParam().moves);
    if (GetParam().moves) {
        EXPECT_EQ(body->pendingMove(), Vec2(-5, GetParam().y));
    }
}
// The tag becomes part of the test's name, where gtest takes letters, digits and underscores, so a
// tag with a space cannot be used here.
INSTANTIATE_TEST_SUITE_P(Walls, WallWrap,
                         ::testing::Values(WallRow{"upperWall", true, -3.6f}, WallRow{"downWall", true, 3.6f},
                                           WallRow{"boom", false, 0}),
                         [](const auto& info) { return std::string(info.param.tag); });

// The template's position serves as an offset from the avatar: the laser sits at (4, 0.5) from it
// and keeps that distance when the avatar moves up by 2.
TEST_F(AvatarTest, LaserIsAChildKeepingItsTemplateOffset) {
    player2& p = avatar([&](player2& a) { a.Lazer = tmpl("laser", lasers, "ziku_lazer", {4, 0.5f, 0}); });
    p.LazerShot();
    ASSERT_EQ(lasers->count(), 1u);
    EXPECT_EQ(lasers->at(0).parent(), avatarObj);
    EXPECT_EQ(lasers->at(0).localPosition(), Vec3(4, 0.5f, 0));
    avatarObj->translate({0, 2, 0});
    EXPECT_EQ(lasers->at(0).position(), avatarObj->position() + Vec3(4, 0.5f, 0));
}

class ShieldTest : public AvatarTest {
protected:
    // Gives the player a lowered shield that Defense can raise, and keeps its point in pos so a
    // test can check where the burst is attached.
    Shield& raiseable(player2& p) {
        SceneObject& point = object("shield point");
        point.setPosition({2, 0, 0});
        pos = &point;
        SceneObject& s = object("shield", "shield");
        s.setActive(false);
        Shield& sh = make<Shield>(s, [&](Shield& b) {
            b.Pos = &point;
            b.boomEffect = tmpl("burst", bursts);
        });
        p.shield = &s;
        return sh;
    }
    SceneObject* pos = nullptr;
};

// Up at 2.9 s and down at 3.05 s. The burst hangs under the point, because the shield's own object
// is inactive by then.
TEST_F(ShieldTest, LastsThreeSecondsAndBurstsUnderItsPoint) {
    player2& p = avatar();
    Shield& sh = raiseable(p);
    p.Defense();
    EXPECT_TRUE(sh.object().activeSelf());
    EXPECT_TRUE(player2::godMode);
    runFor(2.9);
    EXPECT_TRUE(player2::godMode);
    EXPECT_EQ(bursts->count(), 0u);
    runFor(0.15);
    EXPECT_FALSE(player2::godMode);
    EXPECT_FALSE(sh.object().activeSelf());
    ASSERT_EQ(bursts->count(), 1u);
    EXPECT_EQ(bursts->at(0).parent(), pos);
}

// Covers a null shield first, then an object with no Shield on it. The second is switched on, yet
// godMode stays off, so an active object is not enough for invulnerability.
TEST_F(ShieldTest, WithoutAShieldDefenseLeavesTheAvatarMortal) {
    player2& p = avatar();
    p.Defense();
    EXPECT_FALSE(player2::godMode);
    p.shield = &object("shield without behaviour", "shield");
    p.shield->setActive(false);
    p.Defense();
    EXPECT_FALSE(player2::godMode);
    EXPECT_TRUE(p.shield->activeSelf());
}

// The shield starts at x 0 with its point at 2, and one frame of 0.02 s must bring it to 0.4.
TEST_F(ShieldTest, TrailsItsPointATenthOfTheWayPerFiftiethOfASecond) {
    player2& p = avatar();
    Shield& sh = raiseable(p);
    p.Defense();
    engine.frame(0.02f);
    EXPECT_NEAR(sh.object().position().x, 2 * 0.2f, 1e-5f);
}

// Both effects share one flag, so the first to finish clears it. The contact has to come before
// Defense, since a raised shield would make the bomb be ignored.
TEST_F(ShieldTest, DuringARecoveryInvulnerabilityEndsWithTheEarlierOfTheTwo) {
    player2& p = avatar([](player2& a) { a.multipleChance = 1000000; });
    raiseable(p);
    frames(1);
    store().set(keys::kScore, 100.0f);
    p.onTriggerEnter(collider("boom"));  // recovery: 1.2 s of game time
    p.Defense();                         // shield: 3 s
    runFor(1.25);
    EXPECT_FALSE(player2::godMode) << "the recovery's end clears it although the shield is still up";
    EXPECT_TRUE(p.shield->activeSelf());
}

class GunTest : public AvatarTest {
protected:
    // Makes a gun at the origin without an avatar. Its shot template is set before configure runs,
    // so a test can still override it.
    Gun& gun(const std::function<void(Gun&)>& configure = {}) {
        SceneObject& o = object("gun");
        return make<Gun>(o, [&](Gun& g) {
            g.Shot = tmpl("gun shot", gunShots);
            if (configure) configure(g);
        });
    }
};

// Shots fall at 1.0, 1.5 and 2.0 s, making 3 by 2.05 s. Had the later delay of 0.1 been taken up,
// there would be about 11.
TEST_F(GunTest, FiresAfterASecondThenAtTheShotDelayItStartedWith) {
    Gun& g = gun();
    g.GetShoot();
    EXPECT_TRUE(g.send);
    store().set(keys::kShotDelay, 0.1f);  // later changes do not change the rate
    runFor(0.95);
    EXPECT_EQ(gunShots->count(), 0u);
    runFor(0.1);
    EXPECT_EQ(gunShots->count(), 1u);
    runFor(1.0);
    EXPECT_EQ(gunShots->count(), 3u);
}

// Three starts in a row still give the 3 shots of a single start at a 0.5 s delay, so a gun that
// is already firing ignores the other calls.
TEST_F(GunTest, StartedTwiceFiresAtOneRateOnly) {
    Gun& g = gun();
    g.GetShoot();
    g.GetShoot();
    g.GetShootSet();
    runFor(2.05);
    EXPECT_EQ(gunShots->count(), 3u);
}

// With 0.25 s between shots they fall at 1.0, 1.25 and 1.5 s. The stored delay of 0.5 would give
// just 2 in that time.
TEST_F(GunTest, SetStartUsesItsOwnRate) {
    Gun& g = gun([](Gun& gn) { gn.shootRate = 0.25f; });
    g.GetShootSet();
    runFor(1.55);
    EXPECT_EQ(gunShots->count(), 3u);
}

// A wait below zero counts as none, but the gun still fires once per frame: 3 more frames add
// exactly 3 shots.
TEST_F(GunTest, NegativeShotDelayFiresEveryFrame) {
    store().set(keys::kShotDelay, -0.1f);
    Gun& g = gun();
    g.GetShoot();
    runFor(1.0);
    const auto first = gunShots->count();
    EXPECT_GE(first, 1u);
    frames(3);
    EXPECT_EQ(gunShots->count(), first + 3);
}

// One 0.02 s frame covers 0.12 of the 10 units to the point. The gun is turned by 30 to show that
// a posed gun's shot ignores its rotation.
TEST_F(GunTest, PosedGunTrailsItsPointAndFiresUnrotated) {
    SceneObject& point = object("gun point");
    point.setPosition({10, 0, 0});
    Gun& g = gun([&](Gun& gn) { gn.Pos = &point; });
    g.object().setRotation(30);
    engine.frame(0.02f);
    EXPECT_NEAR(g.object().position().x, 10 * 0.12f, 1e-5f);
    g.Shoot();
    EXPECT_EQ(gunShots->at(0).rotation(), 0.0f);
    EXPECT_EQ(gunShots->at(0).position(), g.object().position());
}

// The point is set here too, so posedMode alone keeps the gun in place and passes its rotation on
// to the shot.
TEST_F(GunTest, FreeGunStaysAndFiresAlongItsRotation) {
    SceneObject& point = object("gun point");
    point.setPosition({10, 0, 0});
    Gun& g = gun([&](Gun& gn) {
        gn.Pos = &point;
        gn.posedMode = false;
    });
    g.object().setRotation(30);
    frames(5);
    EXPECT_EQ(g.object().position(), Vec3(0, 0, 0));
    g.Shoot();
    EXPECT_FLOAT_EQ(gunShots->at(0).rotation(), 30.0f);
}

// The count is taken just before the gun is destroyed. At one shot per 0.1 s, a timer that
// outlived the gun would add about ten in the following second.
TEST_F(GunTest, DestroyedGunStopsFiring) {
    Gun& g = gun([](Gun& gn) { gn.shootRate = 0.1f; });
    g.GetShootSet();
    runFor(1.25);
    const auto n = gunShots->count();
    EXPECT_GT(n, 0u);
    engine.destroy(g.object());
    runFor(1);
    EXPECT_EQ(gunShots->count(), n);
}

}  // namespace
}  // namespace af
