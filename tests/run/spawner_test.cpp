// The spawner's timer, what one tick creates, and how the interval and scroll speed move.
#include <gtest/gtest.h>

#include <cmath>

#include "run/spawner.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

using testing::Made;

// Checks the spawner both on its own timer and by calling Tick() directly, which skips the wait
// between spawns. Its templates record what they build in Made counters, so a test can count and
// inspect the objects afterwards. Points go in through the store, and the scroll speed comes out
// the same way. generator::start is static and so shared by all spawners: ticks do nothing until
// it is true, and a test of the idle state needs it false at the beginning.
class SpawnerTest : public testing::RunFixture {
protected:
    // The defaults give two regular kinds, one extra kind and no chance of a gray cube, so the
    // counts are predictable. configure runs last and can override any of them.
    generator& spawner(const std::function<void(generator&)>& configure = {}) {
        SceneObject& o = object("spawner");
        o.setPosition({12, 0, 0});
        holder = &o;
        return make<generator>(o, [&](generator& g) {
            g.boomers = {tmpl("bomb", bombs, "boom"), tmpl("enemy", enemies, "boom")};
            g.boom2 = {tmpl("extra", extras, "boom")};
            g.GrayCube = tmpl("gray", grays);
            g.GrayChance = 0;
            if (configure) configure(g);
        });
    }
    // A tick picks one of the two regular kinds at random, so only their sum is fixed.
    std::size_t regulars() const { return bombs->count() + enemies->count(); }
    // Setting the store alone is not enough before a direct Tick(), since the spawner works from
    // its own copy.
    void setPoints(int p) {
        store().set(keys::kPoints, p);
        frames(1);  // copied into the spawner's score each frame
    }

    // The object of the spawner made last.
    SceneObject* holder = nullptr;
    std::shared_ptr<Made> bombs = std::make_shared<Made>(), enemies = std::make_shared<Made>(),
                          extras = std::make_shared<Made>(), grays = std::make_shared<Made>(),
                          lasers = std::make_shared<Made>();
};

// -7.5 replaces the default of -6, and no tick is needed for it to reach the store.
TEST_F(SpawnerTest, PublishesItsSpeedAtCreation) {
    spawner([](generator& g) { g.speed = -7.5f; });
    EXPECT_EQ(store().get(keys::kSpeed), -7.5f);
}

TEST_F(SpawnerTest, TicksIdlyUntilStartAndSpawnsAtTheNextTickAfterIt) {
    generator& g = spawner();
    runFor(5);
    EXPECT_EQ(regulars(), 0u);
    EXPECT_EQ(g.time, 2.0f) << "an idle tick changes nothing";
    EXPECT_EQ(store().get(keys::kSpeed), -6.0f);
    // Starting does not restart the timer: ticks fall at 2, 4 and 6 s, so nothing comes by 5.9 s
    // and one object is there at 6.1 s.
    generator::start = true;  // at 5 s; the running timer's next tick is at 6 s
    runFor(0.9);
    EXPECT_EQ(regulars(), 0u);
    runFor(0.2);
    EXPECT_EQ(regulars(), 1u);
}

// Each tick takes 0.02 s off the interval and adds 0.05 to the leftward speed: 2 to 1.98 to 1.96,
// and -6 to -6.05 to -6.1.
TEST_F(SpawnerTest, EachSpawnBelowTheLimitShortensTheIntervalAndSpeedsUp) {
    generator& g = spawner();
    generator::start = true;
    g.Tick();
    g.Tick();
    EXPECT_FLOAT_EQ(g.time, 1.96f);
    EXPECT_FLOAT_EQ(store().get(keys::kSpeed), -6.1f);
}

// Above 0.5 s a tick takes off 0.02; from 0.5 s down it takes off only 0.002.
TEST_F(SpawnerTest, IntervalShrinksSlowlyFromHalfASecondWithoutLowerBound) {
    generator& g = spawner([](generator& s) { s.time = 0.5f; });
    generator::start = true;
    g.Tick();
    EXPECT_FLOAT_EQ(g.time, 0.498f) << "0.5 is not above 0.5";
}

TEST_F(SpawnerTest, IntervalBelowZeroTicksOncePerFrame) {
    generator& g = spawner([](generator& s) { s.time = -0.5f; });
    generator::start = true;
    frames(2);
    // The count is taken once the spawner is running, so the three frames that follow must add
    // exactly one object each.
    const auto before = regulars();
    frames(3);
    EXPECT_EQ(regulars(), before + 3);
    EXPECT_LT(g.time, -0.5f) << "and keeps shrinking";
}

// Points equal to the limit already count as reached. Spawning goes on, but at a fixed pace.
TEST_F(SpawnerTest, AtTheLimitNeitherIntervalNorSpeedMoves) {
    generator& g = spawner([](generator& s) { s.limit = 5; });
    generator::start = true;
    setPoints(5);
    g.Tick();
    EXPECT_EQ(g.time, 2.0f);
    EXPECT_EQ(store().get(keys::kSpeed), -6.0f);
    EXPECT_EQ(regulars(), 1u);
}

TEST_F(SpawnerTest, ObjectsAreChildrenAtTheSpawnersSideAndARandomHeight) {
    generator& g = spawner();
    generator::start = true;
    for (int i = 0; i < 200; ++i) g.Tick();
    ASSERT_EQ(regulars(), 200u);
    // An even pick gives about 100 of each kind; 50 is a loose bound that chance will hardly ever
    // miss.
    EXPECT_GT(bombs->count(), 50u);
    EXPECT_GT(enemies->count(), 50u);
    // Both start outside the possible range, so the first object replaces them.
    float lo = 10, hi = -10;
    for (auto* m : {bombs.get(), enemies.get()})
        for (auto& r : m->objects) {
            EXPECT_EQ(r->parent(), holder);
            EXPECT_FLOAT_EQ(r->position().x, 12);
            EXPECT_FLOAT_EQ(r->position().z, -21);
            EXPECT_EQ(r->rotation(), 0.0f);
            lo = std::min(lo, r->position().y);
            hi = std::max(hi, r->position().y);
        }
    EXPECT_GE(lo, -3.25f);
    EXPECT_LE(hi, 3.25f);
    // An even spread over 6.5 units would put about 23 of the 200 objects in each outer band of
    // 0.75, so both ends should be reached.
    EXPECT_LT(lo, -2.5f);
    EXPECT_GT(hi, 2.5f);
}

struct ExtraRow {
    int points;
    int often;
    std::size_t extras;
};
class SpawnerExtras : public SpawnerTest, public ::testing::WithParamInterface<ExtraRow> {};

// The extra needs points above zero that divide evenly by SecondBoomOften.
TEST_P(SpawnerExtras, ExtraObjectAtEveryMultipleOfThePoints) {
    generator& g = spawner([&](generator& s) { s.SecondBoomOften = GetParam().often; });
    generator::start = true;
    setPoints(GetParam().points);
    g.Tick();
    EXPECT_EQ(extras->count(), GetParam().extras);
    EXPECT_EQ(regulars(), 1u) << "the regular object comes as well";
}
// Zero points would divide evenly by 10 but give no extra, and an interval of 0 turns extras off
// instead of dividing by zero.
INSTANTIATE_TEST_SUITE_P(Points, SpawnerExtras,
                         ::testing::Values(ExtraRow{0, 10, 0}, ExtraRow{10, 10, 1}, ExtraRow{11, 10, 0},
                                           ExtraRow{20, 10, 1}, ExtraRow{9, 3, 1}, ExtraRow{10, 0, 0}),
                         [](const auto& info) {
                             return "points" + std::to_string(info.param.points) + "every" +
                                    std::to_string(info.param.often);
                         });

// The rule looks at the current points, not at a change in them, so every tick while they stay at
// 10 adds another extra.
TEST_F(SpawnerTest, SamePointsOnTwoTicksGiveTwoExtras) {
    generator& g = spawner();
    generator::start = true;
    setPoints(10);
    g.Tick();
    g.Tick();
    EXPECT_EQ(extras->count(), 2u);
}

TEST_F(SpawnerTest, ExtraHeightIsZeroUnlessRandom) {
    generator& g = spawner();
    generator::start = true;
    setPoints(10);
    for (int i = 0; i < 20; ++i) g.Tick();
    // Extras keep depth 0, unlike the regular objects at -21.
    for (auto& r : extras->objects) EXPECT_EQ(r->position(), Vec3(12, 0, 0));
    g.RandomBoom2 = true;
    for (int i = 0; i < 20; ++i) g.Tick();
    int off = 0;
    for (auto& r : extras->objects) off += r->position().y != 0;
    // All 40 extras are counted, but the first 20 sit at height zero, so more than 15 of the 20
    // random ones must be off it.
    EXPECT_GT(off, 15);
}

// Ten points are not enough; eleven are. The spawner drops its SuperLazer template after using it,
// which is what keeps the third tick from making a second one.
TEST_F(SpawnerTest, SpecialLaserComesOnceAfterTenPoints) {
    generator& g = spawner([&](generator& s) { s.SuperLazer = tmpl("laser", lasers); });
    generator::start = true;
    setPoints(10);
    g.Tick();
    EXPECT_EQ(lasers->count(), 0u);
    setPoints(11);
    g.Tick();
    g.Tick();
    ASSERT_EQ(lasers->count(), 1u);
    EXPECT_EQ(lasers->at(0).position(), Vec3(12, 0, 0));
    EXPECT_FALSE(g.SuperLazer);
}

// At a chance of 100 the first tick is the gray one and sets WasGray, so the other four of the
// five ticks make regular objects.
TEST_F(SpawnerTest, GrayCubeComesAtMostOncePerRun) {
    generator& g = spawner([](generator& s) { s.GrayChance = 100; });
    generator::start = true;
    for (int i = 0; i < 5; ++i) g.Tick();
    ASSERT_EQ(grays->count(), 1u);
    EXPECT_EQ(regulars(), 4u) << "the gray tick creates no regular object";
    EXPECT_TRUE(g.WasGray);
    EXPECT_EQ(loggedCount("Gray spawned."), 1u);
    EXPECT_FLOAT_EQ(grays->at(0).position().z, -21);
}

TEST_F(SpawnerTest, DownloadedFileMeansNoGrayCube) {
    // The flag is looked up under the current arc's name when the spawner is created, so both
    // values must be stored before that.
    store().set(keys::kCurrentArc, "S1");
    store().set(keys::grayKey("S1"), 1);
    generator& g = spawner([](generator& s) { s.GrayChance = 100; });
    EXPECT_TRUE(g.WasGray);
    generator::start = true;
    for (int i = 0; i < 5; ++i) g.Tick();
    EXPECT_EQ(grays->count(), 0u);
}

TEST_F(SpawnerTest, AdditionalChanceAddsToTheGrayChance) {
    store().set(keys::kAdditionalChance, 4.0f);
    generator& g = spawner([](generator& s) { s.GrayChance = 1; });
    EXPECT_EQ(g.GrayChance, 5.0f);
}

// Points of 10 make the tick ask for an extra too, so both empty lists are tried. The interval
// still drops from 2 to 1.98.
TEST_F(SpawnerTest, EmptyListsCreateNothingButTheTickGoesOn) {
    generator& g = spawner([](generator& s) {
        s.boomers.clear();
        s.boom2.clear();
    });
    generator::start = true;
    setPoints(10);
    g.Tick();
    EXPECT_EQ(regulars() + extras->count(), 0u);
    EXPECT_FLOAT_EQ(g.time, 1.98f);
}

// AddSpeed multiplies by 1.2 and DelSpeed exactly undoes it; taking 20 percent off -7.2 would give
// -5.76 instead of -6.
TEST_F(SpawnerTest, AddAndDelSpeedScaleTheScroll) {
    generator& g = spawner();
    g.AddSpeed();
    EXPECT_FLOAT_EQ(store().get(keys::kSpeed), -7.2f);
    g.DelSpeed();
    EXPECT_FLOAT_EQ(store().get(keys::kSpeed), -6.0f);
    g.set();
    EXPECT_TRUE(generator::start);
}

// Each tick changes the value in the store, so the second spawner goes on from -6.05. Working from
// a copy of its own, it would write -6.05 again.
TEST_F(SpawnerTest, TwoSpawnersShareTheScrollSpeed) {
    generator& a = spawner();
    generator& b = spawner();
    generator::start = true;
    a.Tick();
    b.Tick();
    EXPECT_FLOAT_EQ(store().get(keys::kSpeed), -6.1f);
}

}  // namespace
}  // namespace af
