// Scrolling objects, the score zone, the score text and the arc's name.
#include <gtest/gtest.h>

#include <cstdint>

#include "run/scroll_motion.h"
#include "run/scoring.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

// Checks the behaviours that scroll objects and keep the score, which meet only through the store:
// move reads the scroll speed, scoreCheck writes score, points and the arc's best, scoreCount
// shows the score, and SetLocal names the arc whose best is kept. Contacts are delivered by
// calling onTriggerEnter directly, and movement is read from the body's velocity or the object's
// position. Creating a scoreCheck clears the run's score and points, so a test that needs starting
// values sets them after making the zone.
class ScoringTest : public testing::RunFixture {};

TEST_F(ScoringTest, MoveFollowsTheGlobalSpeedEachStep) {
    SceneObject& o = object("bomb", "boom");
    Body* body = nullptr;
    engine.build([&] { body = &o.add<Body>(); });
    move& m = make<move>(o, [](move& mv) { mv.GlobalSpeed = true; });
    // Set after the behaviour exists, so the speed has to be read while stepping and not just at
    // creation. It is also copied into the behaviour's own speed field.
    store().set(keys::kSpeed, -6.0f);
    frames(2);
    EXPECT_EQ(body->velocity(), Vec2(-6, 0));
    store().set(keys::kSpeed, -7.0f);
    frames(2);
    EXPECT_EQ(body->velocity(), Vec2(-7, 0));
    EXPECT_EQ(m.speed, -7.0f);
}

// Without GlobalSpeed the store is not consulted. The speed of 2 has no effect until OnClick sets
// the object moving.
TEST_F(ScoringTest, MoveUsesItsOwnSpeedAndStopsWhenNotMoving) {
    SceneObject& o = object("thing");
    Body* body = nullptr;
    engine.build([&] { body = &o.add<Body>(); });
    move& m = make<move>(o, [](move& mv) {
        mv.speed = 2;
        mv.moving = false;
    });
    frames(2);
    EXPECT_EQ(body->velocity(), Vec2(0, 0));
    m.OnClick();
    frames(2);
    EXPECT_EQ(body->velocity(), Vec2(2, 0));
}

// The behaviour sits on the parent, which has no body, so the search has to go down to the child,
// and it is the child that gets the velocity.
TEST_F(ScoringTest, MoveFindsABodyOnAChild) {
    SceneObject& o = object("parent");
    SceneObject& child = object("child", "Untagged", &o);
    Body* body = nullptr;
    engine.build([&] { body = &child.add<Body>(); });
    move& m = make<move>(o, [](move& mv) { mv.speed = 3; });
    frames(2);
    EXPECT_EQ(m.rb2d.get(), body);
    EXPECT_EQ(body->velocity(), Vec2(3, 0));
}

TEST_F(ScoringTest, SpecialMoveTranslatesAFixedDistancePerStepAlongItsUpAxis) {
    SceneObject& o = object("special");
    o.setRotation(90);  // up points to -x
    engine.build([&] { o.add<Body>(); });
    make<move>(o, [](move& mv) {
        mv.special = true;
        mv.speed = 0.5f;
    });
    // A step is 0.02 s, so 0.1 s gives five moves of 0.5, or 2.5 in all. The speed here is a
    // distance per step and is not scaled by time.
    engine.frame(0.1f);  // five physics steps
    EXPECT_NEAR(o.position().x, -2.5f, 1e-4f);
    EXPECT_NEAR(o.position().y, 0.0f, 1e-4f);
}

// The special mode moves the object itself, yet it still needs a body to be present: with none,
// even a speed of 1 per step leaves the object at the origin.
TEST_F(ScoringTest, NoBodyNoMovement) {
    SceneObject& o = object("bodiless");
    make<move>(o, [](move& mv) {
        mv.special = true;
        mv.speed = 1;
    });
    frames(3);
    EXPECT_EQ(o.position(), Vec3(0, 0, 0));
}

TEST_F(ScoringTest, ScoreZoneResetsTheRunValuesAtCreation) {
    store().set(keys::kScore, 40.0f);
    store().set(keys::kPoints, 9);
    make<scoreCheck>(object("zone"));
    EXPECT_EQ(store().get(keys::kScore), 0.0f);
    EXPECT_EQ(store().get(keys::kPoints), 0);
}

// Two hostile contacts at 1.5 each give a score of 3, while points count contacts and ignore the
// multiplier. The avatar and its shots pass through the zone without scoring.
TEST_F(ScoringTest, OnlyHostileObjectsScore) {
    scoreCheck& zone = make<scoreCheck>(object("zone"), [](scoreCheck& z) { z.multiplier = 1.5f; });
    zone.onTriggerEnter(collider("boom"));
    zone.onTriggerEnter(collider("boom"));
    zone.onTriggerEnter(collider("Player"));
    zone.onTriggerEnter(collider("ziku_shot"));
    EXPECT_EQ(store().get(keys::kScore), 3.0f);
    EXPECT_EQ(store().get(keys::kPoints), 2);
}

// The first contact reaches the limit and the second must leave it there, because adding one more
// would overflow a signed int, which is undefined in C++.
TEST_F(ScoringTest, PointsStopAtTheLargestInt) {
    scoreCheck& zone = make<scoreCheck>(object("zone"), [](scoreCheck& z) { z.multiplier = 1; });
    store().set(keys::kPoints, INT32_MAX - 1);
    zone.onTriggerEnter(collider("boom"));
    zone.onTriggerEnter(collider("boom"));
    EXPECT_EQ(store().get(keys::kPoints), INT32_MAX);
}

struct BestRow {
    // An empty name stands for a run with no arc chosen.
    const char* arc;
    float before;      // best score
    float score;       // run score before the contact
    float bestAfter;
    // googletest finds this by argument lookup and prints the row in words when a case fails.
    friend void PrintTo(const BestRow& r, std::ostream* os) {
        *os << "arc '" << r.arc << "' best " << r.before << " score " << r.score;
    }
};
class BestScore : public ScoringTest, public ::testing::WithParamInterface<BestRow> {};

// The contact adds 0.5 to the score. The unrounded sum is compared with the best, but the rounded
// sum is what gets stored.
TEST_P(BestScore, RaisesTheArcsBestWithTheRoundedScore) {
    const BestRow& row = GetParam();
    store().set(keys::kCurrentArc, row.arc);
    scoreCheck& zone = make<scoreCheck>(object("zone"), [](scoreCheck& z) { z.multiplier = 0.5f; });
    store().set(keys::bestScoreKey(row.arc), row.before);
    // The zone is already made at this point; set any earlier, the score would be wiped by its
    // creation.
    store().set(keys::kScore, row.score);
    zone.onTriggerEnter(collider("boom"));
    EXPECT_EQ(store().get(keys::bestScoreKey(row.arc)), row.bestAfter);
}
// Halves round to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2 and 3.5 to 4. A sum that beats
// the best can therefore store the same number again, as in the first row.
INSTANTIATE_TEST_SUITE_P(Cases, BestScore,
                         ::testing::Values(BestRow{"A1", 2, 2, 2},      // 2.5 passes 2 and rounds to 2
                                           BestRow{"A1", 2, 3, 4},      // 3.5 rounds to 4
                                           BestRow{"A1", 5, 4, 5},      // 4.5 does not pass 5
                                           BestRow{"A1", 4.5f, 4, 4.5f},  // equal is not greater
                                           BestRow{"", 0, 0, 0},         // 0.5 rounds to 0
                                           BestRow{"", 0, 1, 2}),        // no arc: "_bestscore"
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The key is the arc's name followed by a fixed ending, so with no name only the ending is left.
// The untouched multiplier adds 1 to a score of 0.
TEST_F(ScoringTest, NoArcNameWritesTheBarePieceKey) {
    scoreCheck& zone = make<scoreCheck>(object("zone"));
    zone.onTriggerEnter(collider("boom"));
    EXPECT_EQ(store().getFloat("_bestscore"), 1.0f);
}

struct ShownRow {
    float score;
    const char* shown;
    friend void PrintTo(const ShownRow& r, std::ostream* os) { *os << r.score; }
};
class ScoreText : public ScoringTest, public ::testing::WithParamInterface<ShownRow> {};

// The same half-to-even rounding applies, so 12.5 shows 12 and 13.5 shows 14. The row of
// 2147483648 is one more than a 32-bit int can hold, so the conversion to text must not go through
// one.
TEST_P(ScoreText, ShowsTheRoundedScoreBehindItsPrefix) {
    SceneObject& o = object("score text");
    af::Text* view = nullptr;
    engine.build([&] { view = &o.add<af::Text>(); });
    make<scoreCount>(o, [&](scoreCount& c) {
        c.textComponent = view;
        c.Text = "Score: ";
    });
    store().set(keys::kScore, GetParam().score);
    frames(1);
    EXPECT_EQ(view->text, std::string("Score: ") + GetParam().shown);
}
INSTANTIATE_TEST_SUITE_P(Scores, ScoreText,
                         ::testing::Values(ShownRow{12.5f, "12"}, ShownRow{13.5f, "14"}, ShownRow{0, "0"},
                                           ShownRow{2147483648.0f, "2147483648"}, ShownRow{7.49f, "7"}),
                         [](const auto& info) { return "shows" + std::string(info.param.shown); });

// The score stays at 3 while the shown text and then the prefix are changed from outside. Skipping
// the update whenever the score is unchanged would break both of the last checks.
TEST_F(ScoringTest, ScoreTextFollowsChangesAndIsRestoredWhenOverwritten) {
    SceneObject& o = object("score text");
    af::Text* view = nullptr;
    engine.build([&] { view = &o.add<af::Text>(); });
    scoreCount& c = make<scoreCount>(o, [&](scoreCount& sc) { sc.textComponent = view; });
    frames(1);
    EXPECT_EQ(view->text, "0");
    store().set(keys::kScore, 3.0f);
    frames(1);
    EXPECT_EQ(view->text, "3");
    view->text = "something else";
    frames(1);
    EXPECT_EQ(view->text, "3");
    c.Text = "S ";
    frames(1);
    EXPECT_EQ(view->text, "S 3");
}

// scoreCheck builds its best-score key from this stored name.
TEST_F(ScoringTest, SetLocalNamesTheArcAtCreation) {
    make<SetLocal>(object("arc"), [](SetLocal& s) { s.LocalName = "A11"; });
    EXPECT_EQ(store().get(keys::kCurrentArc), "A11");
}

}  // namespace
}  // namespace af
