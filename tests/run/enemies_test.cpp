// Hostile objects: what each contact does, damage, death and its single pay-out; debris,
// short-lived effects, the hazard zone and the published hit points.
#include <gtest/gtest.h>

#include "run/enemy.h"
#include "run/hazard_zone.h"
#include "run/explosion.h"
#include "run/enemy_hit_points.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

using testing::Made;

// Hands contacts straight to a hostile object's onTriggerEnter, then reads its hit points, the
// stored score and the objects that recording templates have built. SetUp fills the store with the
// damage and pay-out keys, hostile() builds an object around a destroyer, and gone() asks whether
// that object has been removed. A frame runs before the first contact, and the game clock is run
// on where a routine has to poll or wait. The hazard cases reuse the same base to drive a dinamic
// zone and count its warnings and bombs.
class EnemyTest : public testing::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        store().set(keys::kKilledScore, 3.0f);
        store().set(keys::kShotDamage, 0.5f);
        store().set(keys::kLaserDamage, 0.25f);
    }

    // The kind goes into destructor, the string that decides how a contact is answered; the tag is
    // "boom" for enemies and bombs alike. SetHP keeps the given hit points from being replaced by
    // the stored common value. configure runs last, so a case can override these defaults, yet
    // still before the component is awoken.
    destroyer& hostile(const std::string& kind, float hp, const std::function<void(destroyer&)>& configure = {}) {
        SceneObject& o = object(kind == "boom" ? "bomb" : "enemy", "boom");
        o.setPosition({4, 1, 0});
        destroyer& made = make<destroyer>(o, [&](destroyer& d) {
            d.destructor = kind;
            d.HP = hp;
            d.SetHP = true;
            d.dedEffect = tmpl("explosion", explosions);
            if (configure) configure(d);
        });
        // The raw address serves as a key for gone(), which must not follow it once the object may
        // be freed; the Ref beside it is what gets asked.
        handles.emplace_back(&made, Ref<SceneObject>(o));
        return made;
    }
    // Asked through a handle: a removed object's memory is gone after the frame.
    bool gone(const destroyer& d) const {
        // Removal shows in two ways: destroyed() is true from the removal until the frame clears
        // the object, and after that the Ref itself is empty.
        for (const auto& [b, r] : handles)
            if (b == &d) return !r || r->destroyed();
        ADD_FAILURE() << "not made by hostile()";
        return false;
    }
    std::vector<std::pair<const destroyer*, Ref<SceneObject>>> handles;
    float score() { return store().get(keys::kScore); }

    std::shared_ptr<Made> explosions = std::make_shared<Made>(), debris = std::make_shared<Made>(),
                          warnings = std::make_shared<Made>(), bombs = std::make_shared<Made>();
};

// One contact on a fresh object: is it removed at once, and what does it pay (after the checks run)?
struct ContactRow {
    const char* name;
    const char* kind;
    const char* tag;
    float hp;
    bool removed;   // destroyed by the contact or by the damage it did
    bool explodes;  // died of damage (explosion and pay-out)
    float hpAfter;
    friend void PrintTo(const ContactRow& r, std::ostream* os) { *os << r.name; }
};

class Contacts : public EnemyTest, public ::testing::WithParamInterface<ContactRow> {};

TEST_P(Contacts, EachTagDoesWhatTheKindSays) {
    const ContactRow& row = GetParam();
    destroyer& d = hostile(row.kind, row.hp);
    frames(1);
    d.onTriggerEnter(collider(row.tag));
    EXPECT_EQ(gone(d), row.removed);
    // Separates death by damage, which explodes and pays 3, from plain removal, which does
    // neither. No frame runs after the contact, so both effects have to happen inside the call.
    EXPECT_EQ(explosions->count(), row.explodes ? 1u : 0u);
    EXPECT_EQ(score(), row.explodes ? 3.0f : 0.0f);
    if (!row.removed) {
        EXPECT_FLOAT_EQ(d.HP, row.hpAfter);
    }
}

// A tag equal to the kind removes the object without pay, as in the enemy, bomb and "mine" rows.
// LaserKillsWeakBomb leaves 0.3 - 0.25 = 0.05, which is above zero but under the 0.1 limit, so
// that bomb dies and pays. The hpAfter of 0 in removed rows is not compared.
INSTANTIATE_TEST_SUITE_P(
    Tags, Contacts,
    ::testing::Values(ContactRow{"ShieldKillsEnemy", "destroyer", "shield", 5, true, true, 0},
                      ContactRow{"ShieldRemovesBomb", "boom", "shield", 5, true, false, 0},
                      ContactRow{"ShotHurtsEnemy", "destroyer", "ziku_shot", 1, false, false, 0.5f},
                      ContactRow{"ShotIgnoresBomb", "boom", "ziku_shot", 1, false, false, 1},
                      ContactRow{"RemoverTwoSparesEnemy", "destroyer", "destroyer 2", 1, false, false, 1},
                      ContactRow{"RemoverTwoRemovesBomb", "boom", "destroyer 2", 1, true, false, 0},
                      ContactRow{"RemoverRemovesEnemy", "destroyer", "destroyer", 1, true, false, 0},
                      ContactRow{"RemoverRemovesBomb", "boom", "destroyer", 1, true, false, 0},
                      ContactRow{"LaserHurtsEnemy", "destroyer", "ziku_lazer", 1, false, false, 0.75f},
                      ContactRow{"LaserHurtsBomb", "boom", "ziku_lazer", 1, false, false, 0.75f},
                      ContactRow{"LaserKillsWeakBomb", "boom", "ziku_lazer", 0.3f, true, true, 0},
                      ContactRow{"BombsRemoveEachOther", "boom", "boom", 1, true, false, 0},
                      ContactRow{"EnemyIgnoresBomb", "destroyer", "boom", 1, false, false, 1},
                      ContactRow{"PlayerDoesNothing", "destroyer", "Player", 1, false, false, 1},
                      ContactRow{"OtherKindOnlyRemover", "mine", "shield", 1, false, false, 1},
                      ContactRow{"OtherKindLaser", "mine", "ziku_lazer", 1, false, false, 0.75f},
                      ContactRow{"OtherKindOwnTag", "mine", "mine", 1, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyTest, TwoShotsKillAndTheBarShowsTheStateBeforeEachHit) {
    SceneObject& barObj = object("bar");
    Image* bar = nullptr;
    engine.build([&] { bar = &barObj.add<Image>(); });
    destroyer& d = hostile("destroyer", 1, [&](destroyer& e) { e.ProgressBar = bar; });
    frames(1);
    Collider& shot = collider("ziku_shot");
    d.onTriggerEnter(shot);
    EXPECT_FLOAT_EQ(barObj.localScale().x, 1.0f);
    EXPECT_FALSE(gone(d));
    // The first hit drew 1 / 1 and left 0.5. This one draws 0.5 before taking the rest, so the bar
    // stays half full on a dead enemy.
    d.onTriggerEnter(shot);
    EXPECT_FLOAT_EQ(barObj.localScale().x, 0.5f);
    EXPECT_TRUE(gone(d));
    EXPECT_EQ(score(), 3.0f);
    ASSERT_EQ(explosions->count(), 1u);
    EXPECT_EQ(explosions->at(0).position(), Vec3(4, 1, 0));
}

TEST_F(EnemyTest, LessThanATenthLeftIsDead) {
    store().set(keys::kShotDamage, 0.1f);
    destroyer& d = hostile("destroyer", 0.15f);
    frames(1);
    d.onTriggerEnter(collider("ziku_shot"));
    EXPECT_TRUE(gone(d));
}

// Ten hit points keep both objects alive through the shots. The two shot contacts together raise
// the win key by a single step of 0.01, though the second lands on a bomb. The lose key moves by
// 0.05 when "destroyer 2" removes the bomb.
TEST_F(EnemyTest, ShotsRaiseTheAdaptiveBonus) {
    store().set(keys::kHatingWin, 0.2f);
    store().set(keys::kHatingLose, 4.0f);
    destroyer& enemy = hostile("destroyer", 10);
    destroyer& bomb = hostile("boom", 10);
    frames(1);
    enemy.onTriggerEnter(collider("ziku_shot"));
    bomb.onTriggerEnter(collider("ziku_shot"));
    EXPECT_FLOAT_EQ(store().get(keys::kHatingWin), 0.21f);
    bomb.onTriggerEnter(collider("destroyer 2"));
    EXPECT_FLOAT_EQ(store().get(keys::kHatingLose), 4.05f);
}

TEST_F(EnemyTest, ManyChecksPayOnce) {
    // Hit points run 1, 0.6, 0.2, -0.2, so the first two hits leave the enemy alive. The ten
    // frames afterwards give leftover checks time to wake up; a second payment would make the
    // score 6.
    store().set(keys::kShotDamage, 0.4f);
    destroyer& d = hostile("destroyer", 1);
    frames(1);
    Collider& shot = collider("ziku_shot");
    d.onTriggerEnter(shot);
    d.onTriggerEnter(shot);
    d.onTriggerEnter(shot);  // the third hit kills; two earlier checks are still polling
    frames(10);
    EXPECT_EQ(score(), 3.0f);
    EXPECT_EQ(explosions->count(), 1u);
}

TEST_F(EnemyTest, DamageLaterKillsThroughThePollingCheck) {
    destroyer& d = hostile("destroyer", 1);
    frames(1);
    d.onTriggerEnter(collider("ziku_lazer"));  // 0.75 left, the check keeps polling
    d.HP = 0.05f;                             // as another routine might leave it
    runFor(0.12);
    EXPECT_TRUE(gone(d));
    EXPECT_EQ(score(), 3.0f);
}

TEST_F(EnemyTest, BlackBulletHitsThreeTimesAFifthOfASecondApart) {
    store().set(keys::kShotDamage, 0.1f);
    destroyer& d = hostile("destroyer", 5);
    destroyer& bomb = hostile("boom", 5);
    frames(1);
    d.onTriggerEnter(collider("blackBullet"));
    bomb.onTriggerEnter(collider("blackBullet"));
    EXPECT_FLOAT_EQ(d.HP, 4.9f);
    // The first hit came with the contact. 0.17 s rounds up to 11 frames, about 0.183 s, still
    // short of the second hit at 0.2 s; the next 0.05 s passes it.
    runFor(0.17);
    EXPECT_FLOAT_EQ(d.HP, 4.9f);
    store().set(keys::kShotDamage, 1.0f);  // each hit reads the key anew
    runFor(0.05);
    EXPECT_FLOAT_EQ(d.HP, 3.9f);
    runFor(0.2);
    EXPECT_FLOAT_EQ(d.HP, 2.9f);
    runFor(1);
    EXPECT_FLOAT_EQ(d.HP, 2.9f);
    EXPECT_EQ(bomb.HP, 5.0f);
}

TEST_F(EnemyTest, CommonHitPointsReplaceTheSceneValueAndScaleTheBar) {
    store().set(keys::kEnemyHp, 3.0f);
    SceneObject& barObj = object("bar");
    Image* bar = nullptr;
    engine.build([&] { bar = &barObj.add<Image>(); });
    destroyer& d = hostile("destroyer", 2, [&](destroyer& e) {
        e.SetHP = false;
        e.ProgressBar = bar;
    });
    frames(1);
    EXPECT_EQ(d.HP, 3.0f);
    // HPbase keeps the scene value, not the common one, so the bar below shows 3 / 2 = 1.5, longer
    // than its normal length of 1.
    EXPECT_EQ(d.HPbase, 2.0f);
    EXPECT_EQ(d.HPprogress, 30.0f);
    d.onTriggerEnter(collider("ziku_shot"));
    EXPECT_FLOAT_EQ(barObj.localScale().x, 1.5f);
}

TEST_F(EnemyTest, MarkerGrowsByTheShareOfStartingHitPointsEachHitTook) {
    SceneObject& marker = object("marker");
    destroyer& d = hostile("destroyer", 2, [&](destroyer& e) { e.HPbar = &marker; });
    // The Animator joins after the destroyer has been built and nothing here assigns d.anim, so
    // the assert below checks that the frame in between connects the two.
    engine.build([&] { d.object().add<Animator>(); });
    d.object().get<Animator>()->addState("Shaking", AnimClip{});
    frames(1);
    ASSERT_TRUE(d.anim);
    d.onTriggerEnter(collider("ziku_shot"));  // 0.5 of 2
    // The hit took 0.5 / 2 = 0.25 of the starting hit points, which is added to the marker's 1 in
    // x and y. z does not follow that share.
    EXPECT_FLOAT_EQ(marker.localScale().x, 1.25f);
    EXPECT_FLOAT_EQ(marker.localScale().y, 1.25f);
    EXPECT_FLOAT_EQ(marker.localScale().z, 2.0f);
    EXPECT_EQ(d.anim->currentState(), "Shaking");
}

TEST_F(EnemyTest, UnpublishedHitPointsLeaveTheBarsFinite) {
    SceneObject& marker = object("marker");
    SceneObject& barObj = object("bar");
    Image* bar = nullptr;
    engine.build([&] { bar = &barObj.add<Image>(); });
    // The scene value and the missing key both give 0, so a plain division by the starting hit
    // points would put infinity or NaN into the scales; isfinite rejects either.
    destroyer& d = hostile("destroyer", 0, [&](destroyer& e) {
        e.SetHP = false;  // "EnemyHP" never written: 0 hit points
        e.HPbar = &marker;
        e.ProgressBar = bar;
    });
    frames(1);
    d.onTriggerEnter(collider("ziku_lazer"));
    EXPECT_TRUE(std::isfinite(marker.localScale().x));
    EXPECT_TRUE(std::isfinite(barObj.localScale().x));
    EXPECT_TRUE(gone(d)) << "no hit points left: it dies all the same";
}

TEST_F(EnemyTest, ZeroDamageKeysChangeNothing) {
    store().set(keys::kShotDamage, 0.0f);
    store().set(keys::kLaserDamage, 0.0f);
    destroyer& d = hostile("destroyer", 1);
    frames(1);
    d.onTriggerEnter(collider("ziku_shot"));
    d.onTriggerEnter(collider("ziku_lazer"));
    runFor(0.5);
    EXPECT_FALSE(gone(d));
    EXPECT_EQ(d.HP, 1.0f);
}

TEST_F(EnemyTest, DeathLeavesDebrisWhereItDied) {
    destroyer& d = hostile("destroyer", 0.5f);
    // Nothing in this case links fake_cubes to the destroyer except the object they share. The
    // debris must exist when the contact returns, before a frame can clear that object.
    make<fake_cubes>(d.object(), [&](fake_cubes& f) { f.AfterDeath = tmpl("debris", debris); });
    frames(1);
    d.onTriggerEnter(collider("ziku_shot"));
    ASSERT_EQ(debris->count(), 1u);
    EXPECT_EQ(debris->at(0).position(), Vec3(4, 1, 0));
}

TEST_F(EnemyTest, WithoutVisualPartsDeathStillPays) {
    destroyer& d = hostile("destroyer", 0.5f, [](destroyer& e) { e.dedEffect = nullptr; });
    frames(1);
    d.onTriggerEnter(collider("ziku_shot"));
    EXPECT_TRUE(gone(d));
    EXPECT_EQ(score(), 3.0f);
}

struct SelfRow {
    const char* kind;
    bool withEffect;
    bool removed;
    friend void PrintTo(const SelfRow& r, std::ostream* os) { *os << r.kind << (r.withEffect ? " with" : " without"); }
};
class SelfDestroying : public EnemyTest, public ::testing::WithParamInterface<SelfRow> {};

TEST_P(SelfDestroying, OnlyEnemiesWithAnExplosionGo) {
    destroyer& d = hostile(GetParam().kind, 1, [&](destroyer& e) {
        if (!GetParam().withEffect) e.dedEffect = nullptr;
    });
    frames(1);
    // SelfDestroy needs both an enemy kind and an explosion template: the bare enemy and the bomb
    // with a template both stay. It does not pay, even in the row that explodes.
    d.SelfDestroy();
    EXPECT_EQ(gone(d), GetParam().removed);
    EXPECT_EQ(explosions->count(), GetParam().removed ? 1u : 0u);
    EXPECT_EQ(score(), 0.0f);
}
INSTANTIATE_TEST_SUITE_P(Kinds, SelfDestroying,
                         ::testing::Values(SelfRow{"destroyer", true, true}, SelfRow{"destroyer", false, false},
                                           SelfRow{"boom", true, false}),
                         [](const auto& info) {
                             return std::string(info.param.kind) + (info.param.withEffect ? "WithEffect" : "Bare");
                         });

TEST_F(EnemyTest, DestroyingExplodesWithoutScore) {
    destroyer& d = hostile("boom", 1);
    frames(1);
    d.Destroying();
    EXPECT_TRUE(gone(d));
    EXPECT_EQ(explosions->count(), 1u);
    EXPECT_EQ(score(), 0.0f);
}

TEST_F(EnemyTest, EffectRemovesItselfAfterOnePointFourSeconds) {
    SceneObject& boom = object("explosion");
    make<effect>(boom);
    Ref<SceneObject> handle(boom);
    // runFor counts game seconds, so the two waits add up to at least 1.45, with the effect's 1.4
    // in between. At half scale the second wait takes twice as many frames.
    runFor(1.35);
    EXPECT_TRUE(handle);
    engine.time().timeScale = 0.5f;  // game time, not real time
    runFor(0.1);
    EXPECT_FALSE(handle);
}

TEST_F(EnemyTest, SetHpPublishesBeforeTheFirstFrame) {
    make<SetHP>(object("hp"), [](SetHP& s) { s.HP = 2.5f; });
    // Building the component publishes nothing yet, and the unwritten key reads 0; the value
    // arrives in the course of the first frame.
    EXPECT_EQ(store().get(keys::kEnemyHp), 0.0f);
    frames(1);
    EXPECT_EQ(store().get(keys::kEnemyHp), 2.5f);
}

class HazardTest : public EnemyTest {
protected:
    // The avatar is created before the zone's first frame because nothing here assigns z.Player:
    // the zone has to find it on its own by the end of that frame.
    dinamic& zone() {
        avatar = &object("ziku", "Player");
        avatar->setPosition({-6, 2, 0});
        dinamic& z = make<dinamic>(object("zone"), [&](dinamic& d) {
            d.waring = tmpl("warning", warnings);
            d.dinamicbomb = tmpl("dynamic bomb", bombs, "boom");
        });
        frames(1);
        return z;
    }
    SceneObject* avatar = nullptr;
};

TEST_F(HazardTest, MarksTheAvatarAndSendsABombAtItsHeight) {
    dinamic& z = zone();
    EXPECT_EQ(z.Player.get(), avatar);
    z.onTriggerEnter(collider("Player"));
    ASSERT_EQ(warnings->count(), 1u);
    EXPECT_EQ(warnings->at(0).position(), Vec3(-8, 2, 0));
    avatar->setPosition({-6, -1, 0});  // the height read at the contact holds
    runFor(0.35);
    EXPECT_EQ(bombs->count(), 0u);
    runFor(0.07);
    ASSERT_EQ(bombs->count(), 1u);
    EXPECT_EQ(bombs->at(0).position(), Vec3(-17, 2, 0));
}

TEST_F(HazardTest, TwoContactsGiveTwoWarningsAndTwoBombs) {
    dinamic& z = zone();
    z.onTriggerEnter(collider("Player"));
    // The second contact falls inside the first one's wait, which lasts longer than 0.35 s, so two
    // waits overlap and neither may cancel the other.
    runFor(0.2);
    z.onTriggerEnter(collider("Player"));
    runFor(0.5);
    EXPECT_EQ(warnings->count(), 2u);
    EXPECT_EQ(bombs->count(), 2u);
}

TEST_F(HazardTest, OtherContactsAndAMissingAvatarDoNothing) {
    dinamic& z = zone();
    z.onTriggerEnter(collider("boom"));
    // The frame lets handles to the avatar run empty. The next contact has the right tag, so the
    // missing avatar alone has to stop both the warning and the later bomb.
    engine.destroy(*avatar);
    frames(1);
    z.onTriggerEnter(collider("Player"));
    runFor(0.5);
    EXPECT_EQ(warnings->count(), 0u);
    EXPECT_EQ(bombs->count(), 0u);
}

}  // namespace
}  // namespace af
