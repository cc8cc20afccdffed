// The physics layer driven through whole engine frames of one fixed step each.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/body.h"
#include "platform/physics/physics.h"

namespace af {
namespace {

// A frame of exactly this length makes one fixed step, so step counts turn straight into
// distances: a velocity of 5 moves a body 0.1 a step. Most expected positions below are worked out
// that way, and changing this value would shift them.
constexpr float kStep = 1.0f / 50;

// It is raised before it is used and never reset, so a recorded number is never 0 and only
// comparisons between numbers mean anything. The Interrupted tests rely on this when they use 0
// for "not yet".
int gSequence = 0;  // orders contacts across all recorders of a test

// Holds copies, not references, because a contact's collider or object may be destroyed before the
// test looks at the record.
struct Seen {
    char kind;  // E: trigger enter, S: trigger stay, C: collision enter
    std::string other;
    // The engine's frame count at delivery. The first frame of a test counts as 1, so something
    // heard in the third frame has 3 here.
    long long frame;
    int seq;
    Vec3 otherAt;  // where the other collider's object was when told
};

// What one recorder heard; shared so that a test can read it after the recorder is gone.
struct History {
    std::vector<Seen> seen;
    // One letter for each contact in the order heard, so "ESS" is an enter followed by two stays.
    // Leaving is not recorded and adds no letter; a return shows up as a second E.
    std::string kinds() const {
        std::string s;
        for (const auto& e : seen) s += e.kind;
        return s;
    }
    // The pointer goes into the vector, so a further contact may leave it dangling. Call this
    // after the last step of interest, and check for null, which means that no such contact was
    // heard.
    const Seen* first(char kind) const {
        for (const auto& e : seen)
            if (e.kind == kind) return &e;
        return nullptr;
    }
};

// Turns the engine's three contact callbacks into records. Each one goes through note(), so
// numbering, storing and the optional reaction happen in the same order for every kind of contact.
class Recorder : public Behaviour {
public:
    // Copy this pointer before stepping if the recorder may be destroyed on the way; the copy
    // keeps the records alive.
    std::shared_ptr<History> history = std::make_shared<History>();
    std::function<void(char, Collider&)> then;  // runs after each contact is noted

    void onTriggerEnter(Collider& c) override { note('E', c); }
    void onTriggerStay(Collider& c) override { note('S', c); }
    void onCollisionEnter(Collider& c) override { note('C', c); }

    const std::vector<Seen>& seen() const { return history->seen; }
    std::string kinds() const { return history->kinds(); }
    const Seen* first(char kind) const { return history->first(kind); }

private:
    void note(char k, Collider& c) {
        // The record is stored and numbered before the reaction runs, so a reaction that reads
        // gSequence gets the number of the very contact it is reacting to.
        history->seen.push_back(
            {k, c.object().name(), engine().time().frameCount, ++gSequence, c.object().position()});
        // This stays the last statement because the reaction may destroy or deactivate objects,
        // the recorder's own among them.
        if (then) then(k, c);
    }
};

class Physics : public ::testing::Test {
protected:
    // Declared before the physics system, which takes a reference to it: members are built in this
    // order and torn down in reverse, so the engine outlives the system attached to it.
    Engine engine;
    PhysicsSystem physics{engine};

    Physics() {
        // Echo is a global setting of the log, so the destructor has to turn it back on for tests
        // that do not use this fixture.
        Log::setEcho(false);
    }
    ~Physics() override { Log::setEcho(true); }

    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kStep);
    }
    // The position is set after parenting and is a world position: a child made at x = 21 under a
    // parent at x = 20 sits 1 to its right, not 21.
    SceneObject& object(const std::string& name, Vec2 at, SceneObject* parent = nullptr) {
        SceneObject& o = engine.create(name, parent);
        o.setPosition(at);
        return o;
    }
    // Gravity is off unless asked for, so that a dynamic body stays where it was put and the
    // positions in a test come only from the motion it sets up.
    static Body& body(SceneObject& o, BodyType type, float gravityScale = 0) {
        Body& b = o.add<Body>();
        b.type = type;
        b.gravityScale = gravityScale;
        return b;
    }
    // Makes a trigger by default; pass false for a collider that pushes. The size is the full
    // width and height, so edges lie half of it from the centre, which is how the meeting points
    // below are worked out.
    static Collider& box(SceneObject& o, Vec2 size, bool trigger = true, Vec2 offset = {}) {
        Collider& c = o.add<Collider>();
        c.shape = ColliderShape::Box;
        c.size = size;
        c.isTrigger = trigger;
        c.offset = offset;
        return c;
    }
    static Recorder& recorder(SceneObject& o) { return o.add<Recorder>(); }

    // Two kinematic trigger boxes that overlap from the start, each with a recorder.
    struct Pair {
        SceneObject& a;
        Recorder& ra;
        SceneObject& b;
        Recorder& rb;
    };
    // The boxes cover x from -0.5 to 0.5 and from 0 to 1, so they share a strip 0.5 wide. Neither
    // body has a velocity, so the overlap lasts until a test breaks it. Object a and its recorder
    // are made first.
    Pair overlappingPair() {
        SceneObject& a = object("a", {0, 0});
        body(a, BodyType::Kinematic);
        box(a, {1, 1});
        Recorder& ra = recorder(a);
        SceneObject& b = object("b", {0.5f, 0});
        body(b, BodyType::Kinematic);
        box(b, {1, 1});
        return {a, ra, b, recorder(b)};
    }
};

// ---------------------------------------------------------------- triggers

TEST_F(Physics, TriggerPairEntersOnceThenStaysEachStepUntilOneSideIsDeactivated) {
    auto [a, ra, b, rb] = overlappingPair();

    steps(1);
    EXPECT_EQ(ra.kinds(), "E");
    EXPECT_EQ(rb.kinds(), "E");
    ASSERT_FALSE(ra.seen().empty());
    EXPECT_EQ(ra.seen()[0].other, "b");
    ASSERT_FALSE(rb.seen().empty());
    EXPECT_EQ(rb.seen()[0].other, "a");

    steps(3);
    EXPECT_EQ(ra.kinds(), "ESSS");
    EXPECT_EQ(rb.kinds(), "ESSS");
    // One contact a frame with no gap: entry 0 is the enter in frame 1, and entries 1 to 3 are the
    // stays in frames 2 to 4.
    for (std::size_t i = 0; i < ra.seen().size(); ++i) EXPECT_EQ(ra.seen()[i].frame, static_cast<long long>(i + 1));

    // With one side inactive neither side hears anything, so both strings must stay as they were
    // through three more steps.
    b.setActive(false);
    steps(3);
    EXPECT_EQ(ra.kinds(), "ESSS");
    EXPECT_EQ(rb.kinds(), "ESSS");

    // Coming back is a new contact.
    b.setActive(true);
    steps(2);
    EXPECT_EQ(ra.kinds(), "ESSSES");
    EXPECT_EQ(rb.kinds(), "ESSSES");

    // Even when it is away for no step at all.
    b.setActive(false);
    // No step runs between the two calls, so comparing overlaps from one step to the next would
    // see no change. The pair must still be forgotten on deactivation for the next step to give E
    // rather than S.
    b.setActive(true);
    steps(1);
    EXPECT_EQ(ra.kinds(), "ESSSESE");
    EXPECT_EQ(rb.kinds(), "ESSSESE");
}

// What carries a collider in the parameterised tests. NoBody means that the object has a collider
// and no Body component at all.
enum class Holder { Dynamic, Kinematic, Static, NoBody };

const char* holderName(Holder h) {
    switch (h) {
        case Holder::Dynamic: return "Dynamic";
        case Holder::Kinematic: return "Kinematic";
        case Holder::Static: return "Static";
        case Holder::NoBody: return "NoBody";
    }
    return "?";
}

// A trigger meets whatever it overlaps, whatever holds either side.
class TriggerPairing : public Physics, public ::testing::WithParamInterface<std::tuple<Holder, Holder, bool>> {
protected:
    // The body, if there is one, is added before the collider. Bodies get no gravity and no
    // velocity here, so even the dynamic ones stay where they overlap.
    SceneObject& make(const std::string& name, Vec2 at, Holder h, bool trigger) {
        SceneObject& o = object(name, at);
        switch (h) {
            case Holder::Dynamic: body(o, BodyType::Dynamic); break;
            case Holder::Kinematic: body(o, BodyType::Kinematic); break;
            case Holder::Static: body(o, BodyType::Static); break;
            case Holder::NoBody: break;
        }
        box(o, {1, 1}, trigger);
        return o;
    }
};

// The first object is always a trigger and the second is a trigger or solid, which gives 4 x 4 x 2
// = 32 cases. The boxes are 0.6 and 0.3 apart, so they overlap by 0.4 by 0.7. The solid side must
// also hear trigger contacts, never a collision, hence the exact "ES" on both sides. Box2D makes
// no contacts between two bodies when neither is dynamic, so many of these pairs cannot come from
// its own contact list.
TEST_P(TriggerPairing, ReportsToBothSides) {
    const auto [ha, hb, otherIsTrigger] = GetParam();
    Recorder& ra = recorder(make("a", {0, 0}, ha, true));
    Recorder& rb = recorder(make("b", {0.6f, 0.3f}, hb, otherIsTrigger));
    steps(2);
    EXPECT_EQ(ra.kinds(), "ES");
    EXPECT_EQ(rb.kinds(), "ES");
}

INSTANTIATE_TEST_SUITE_P(AllHolders, TriggerPairing,
                         ::testing::Combine(::testing::Values(Holder::Dynamic, Holder::Kinematic, Holder::Static,
                                                              Holder::NoBody),
                                            ::testing::Values(Holder::Dynamic, Holder::Kinematic, Holder::Static,
                                                              Holder::NoBody),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             // Gives names such as Dynamic_NoBody_Solid. GoogleTest needs names
                             // that are unique within the suite and made of letters, digits and
                             // underscores.
                             return std::string(holderName(std::get<0>(info.param))) + "_" +
                                    holderName(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) ? "_Trigger" : "_Solid");
                         });

TEST_F(Physics, KinematicShotMeetsKinematicSensorAsItArrives) {
    SceneObject& shot = object("shot", {-3, 0});
    body(shot, BodyType::Kinematic).setVelocity({5, 0});
    box(shot, {0.2f, 0.2f});
    SceneObject& sensor = object("sensor", {0, 0});
    body(sensor, BodyType::Kinematic);
    box(sensor, {1, 1});
    Recorder& rs = recorder(sensor);

    // The shot moves 0.1 a step, from -3 to 1. Half widths of 0.1 and 0.5 mean that it overlaps
    // between -0.6 and 0.6, so 40 steps cover the arrival, the passage and the departure.
    steps(40);  // the shot passes right through
    const Seen* enter = rs.first('E');
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->other, "shot");
    // The edges meet at x = -0.6; contacts are found within a step of that.
    EXPECT_GE(enter->otherAt.x, -0.61f);
    // From the meeting point at -0.6 this allows two steps of travel, to -0.4, plus 0.01 for
    // rounding: one step to find the contact and one for the motion made before it is told.
    EXPECT_LE(enter->otherAt.x, -0.39f);
    std::string k = rs.kinds();
    // The search starts at index 1, past the enter, and anything but S from there on fails. A
    // contact that dropped out and came back halfway would show as a second E.
    EXPECT_EQ(k.find_first_not_of('S', 1), std::string::npos) << k;  // one enter, then stays only
}

// Its solid collider pushes like a kinematic body; its trigger still meets solid kinematic
// colliders; its own two colliders never meet each other.
TEST_F(Physics, KinematicBodyWithSolidAndTriggerColliders) {
    SceneObject& plough = object("plough", {0, 0});
    body(plough, BodyType::Kinematic).setVelocity({3, 0});
    box(plough, {1, 1}, false);
    Recorder& rPlough = recorder(plough);
    // The field is a child without a body of its own, so its trigger belongs to the plough's body
    // and reaches 0.2 beyond the solid box on each side. The two always overlap, which makes this
    // a real test of a body not meeting itself.
    SceneObject& field = object("field", {0, 0}, &plough);
    box(field, {1.4f, 1.4f});
    Recorder& rField = recorder(field);
    SceneObject& crate = object("crate", {1.2f, 0});
    body(crate, BodyType::Dynamic);
    box(crate, {0.5f, 0.5f}, false);
    SceneObject& gate = object("gate", {4, 5});
    body(gate, BodyType::Kinematic);
    box(gate, {0.2f, 0.2f}, false);
    Recorder& rGate = recorder(gate);

    steps(20);
    // 20 steps at 3 x 0.02 = 0.06 make 1.2.
    EXPECT_NEAR(plough.position().x, 1.2f, 1e-4f);
    // Touching boxes have their centres 0.5 + 0.25 = 0.75 apart; 0.7 leaves 0.05 for the overlap a
    // solver may leave. The crate began at 1.2, where the plough now is, so it must have been
    // pushed.
    EXPECT_GE(crate.position().x, plough.position().x + 0.7f);  // pushed ahead, not through
    EXPECT_EQ(field.position(), plough.position());
    // A trigger on a child also reports to its body's object, so a self-contact could turn up in
    // either recorder. Both are checked.
    for (const Seen& s : rPlough.seen()) EXPECT_NE(s.other, "plough");
    for (const Seen& s : rField.seen()) EXPECT_NE(s.other, "plough");

    // Removed so that the crate does not reach the gate ahead of the field.
    engine.destroy(crate);
    gate.setPosition({4, 0});  // out of the crate's way until now
    steps(40);
    const Seen* hit = nullptr;
    for (const Seen& s : rGate.seen())
        if (s.kind == 'E' && s.other == "field") hit = &s;
    ASSERT_NE(hit, nullptr);
    // The field's half width is 0.7 and the gate's is 0.1, so they meet with the field at 4 - 0.7
    // - 0.1 = 3.2. It travels from 1.2 to 3.6 in these 40 steps. The gate is solid, so the contact
    // has to come from the field's trigger.
    EXPECT_NEAR(hit->otherAt.x, 3.2f, 0.35f);
}

TEST_F(Physics, TriggerOnAChildReportsToTheChildAndToTheBodysObject) {
    SceneObject& carrier = object("carrier", {0, 0});
    body(carrier, BodyType::Kinematic).setVelocity({5, 0});
    Recorder& rCarrier = recorder(carrier);
    SceneObject& blade = object("blade", {2, 0}, &carrier);
    box(blade, {0.2f, 0.2f});
    Recorder& rBlade = recorder(blade);
    SceneObject& target = object("target", {3, 0});
    box(target, {0.2f, 0.2f});
    Recorder& rTarget = recorder(target);

    // The blade goes from 2 to 3.5. With half widths of 0.1 on both sides it meets the target at
    // 2.8 and is clear of it from 3.2.
    steps(15);
    EXPECT_NEAR(blade.position().x, carrier.position().x + 2, 1e-4f);
    const Seen* atBlade = rBlade.first('E');
    const Seen* atCarrier = rCarrier.first('E');
    const Seen* atTarget = rTarget.first('E');
    ASSERT_NE(atBlade, nullptr);
    ASSERT_NE(atCarrier, nullptr);
    ASSERT_NE(atTarget, nullptr);
    EXPECT_EQ(atBlade->other, "target");
    EXPECT_EQ(atCarrier->other, "target");  // the other side's collider, not its own child's
    EXPECT_EQ(atTarget->other, "blade");
    // One contact is told to three recorders, and all of them must hear it in the same frame.
    EXPECT_EQ(atBlade->frame, atTarget->frame);
    EXPECT_EQ(atCarrier->frame, atTarget->frame);
    EXPECT_NEAR(atTarget->otherAt.x, 3, 0.35f);
}

// A trigger follows its body however that body is kept, and meets a trigger that has no
// body at all, whether it arrives by its body's velocity or is put on it by a transform.
struct Holding {
    const char* name;
    // NoBody goes only with placed: without a body there is no velocity to bring the trigger to
    // the target.
    Holder holder;
    bool solidToo;       // its body also has a solid collider, away from the target's path
    bool onChild;        // the trigger is on a child of the body's object
    bool placed;         // put on the target by its transform rather than moved there
};

class TriggerHeldBy : public Physics, public ::testing::WithParamInterface<Holding> {};

TEST_P(TriggerHeldBy, MeetsABodilessTriggerWhereItIs) {
    const Holding h = GetParam();
    SceneObject& mover = object("mover", {0, 0});
    if (h.holder != Holder::NoBody) {
        Body& b = body(mover, h.holder == Holder::Dynamic   ? BodyType::Dynamic
                              : h.holder == Holder::Static ? BodyType::Static
                                                           : BodyType::Kinematic);
        if (!h.placed) b.setVelocity({5, 0});
    }
    // This box covers y from -3.1 to -2.9 while the target covers -0.25 to 0.25, so the solid
    // collider can never be what the target hears.
    if (h.solidToo) box(mover, {0.2f, 0.2f}, false, {0, -3});
    // When the trigger is on a child the target must report "blade", and otherwise "mover".
    // Comparing with holder.name() below checks that the collider's own object is named, not the
    // body's.
    SceneObject& holder = h.onChild ? object("blade", {0, 0}, &mover) : mover;
    box(holder, {0.5f, 0.5f});
    SceneObject& target = object("target", {2, 0});
    box(target, {0.5f, 0.5f});
    Recorder& rt = recorder(target);

    if (h.placed) {
        // Steps first while 2 apart, to show that nothing is heard there and to let the physics
        // settle on the old place before the transform changes it.
        steps(2);
        EXPECT_EQ(rt.kinds(), "");
        mover.setPosition({2, 0});
        steps(2);
        EXPECT_EQ(rt.kinds(), "ES");
        ASSERT_FALSE(rt.seen().empty());
        // Frames 1 and 2 ran before the move, so the very next step has to find the overlap.
        EXPECT_EQ(rt.seen()[0].frame, 3);
        EXPECT_EQ(rt.seen()[0].other, holder.name());
        return;
    }
    steps(30);  // 0.1 a step: the edges meet at x = 1.5, and it passes right through
    const Seen* enter = rt.first('E');
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->other, holder.name());
    // Told after the step that found it: one step beyond where the edges met.
    EXPECT_NEAR(enter->otherAt.x, 1.6f, 0.11f);
    // The mover leaves at x = 2.5 and ends at 3, so a contact that broke and came back on the way
    // would show as a second enter.
    EXPECT_EQ(rt.kinds().find('E', 1), std::string::npos) << rt.kinds();
}

// The three flags after the holder are given by position: solidToo, onChild, placed. The first
// four cases travel by velocity and the last four are put in place.
INSTANTIATE_TEST_SUITE_P(EachHolder, TriggerHeldBy,
                         ::testing::Values(Holding{"KinematicAlone", Holder::Kinematic, false, false, false},
                                           Holding{"KinematicWithSolid", Holder::Kinematic, true, false, false},
                                           Holding{"KinematicWithSolidOnChild", Holder::Kinematic, true, true, false},
                                           Holding{"DynamicWithSolid", Holder::Dynamic, true, false, false},
                                           Holding{"PlacedWithoutBody", Holder::NoBody, false, false, true},
                                           Holding{"PlacedStatic", Holder::Static, false, false, true},
                                           Holding{"PlacedStaticWithSolid", Holder::Static, true, true, true},
                                           Holding{"PlacedKinematicWithSolid", Holder::Kinematic, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- following the transforms

class FollowsParent : public Physics {
protected:
    // A body on a child (a laser on the avatar) must be where its parent took it.
    void run(bool moveParentByTransform) {
        // Moves the avatar 0.1 a step for 20 steps, by velocity or by transform. Either way it
        // must end at 2 and the laser at 3, still 1 ahead. The laser crosses the wall at 2.5,
        // meeting it at 2.3, so a body left behind or moved twice fails on the contact or on the
        // final position.
        SceneObject& avatar = object("avatar", {0, 0});
        Body& ab = body(avatar, BodyType::Kinematic);
        if (!moveParentByTransform) ab.setVelocity({5, 0});
        SceneObject& laser = object("laser", {1, 0}, &avatar);
        // This body is given no velocity, so whatever motion it shows comes from its parent.
        body(laser, BodyType::Kinematic);
        box(laser, {0.2f, 0.2f});
        SceneObject& wall = object("wall", {2.5f, 0});
        box(wall, {0.2f, 0.2f});
        Recorder& rw = recorder(wall);

        for (int i = 0; i < 20; ++i) {
            // The transform changes before the step, so that step already has to see the new
            // place.
            if (moveParentByTransform) avatar.translate({0.1f, 0, 0});
            steps(1);
        }
        EXPECT_NEAR(avatar.position().x, 2, 1e-4f);
        EXPECT_NEAR(laser.position().x, 3, 1e-4f);
        const Seen* hit = rw.first('E');
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->other, "laser");
        EXPECT_NEAR(hit->otherAt.x, 2.5f, 0.35f);
    }
};

TEST_F(FollowsParent, WhenTheParentMovesByItsVelocity) { run(false); }
TEST_F(FollowsParent, WhenTheParentIsMovedByItsTransform) { run(true); }

// A moving body on a child keeps its own motion: it is not dragged by its parent's as well,
// whichever of the two bodies came first.
TEST_F(Physics, BodyOnAChildOfAnotherBodyMovesByItsOwnMotionOnly) {
    // Both bodies fall freely, by about 0.82 in 20 steps. A child that also took on its parent's
    // fall would end near -1.65, so equal heights show that the motion counts once. The second
    // round starts at x = 20 because the first pair is still alive near 0.
    for (bool childBodyFirst : {false, true}) {
        SCOPED_TRACE(childBodyFirst);
        SceneObject& parent = object("parent", {childBodyFirst ? 20.0f : 0.0f, 0});
        SceneObject& child = object("child", {parent.position().x + 1, 0}, &parent);
        if (childBodyFirst) body(child, BodyType::Dynamic, 1);
        body(parent, BodyType::Dynamic, 1);
        if (!childBodyFirst) body(child, BodyType::Dynamic, 1);
        steps(20);
        EXPECT_NEAR(child.position().y, parent.position().y, 1e-4f);
        EXPECT_NEAR(child.position().x, parent.position().x + 1, 1e-4f);
    }
}

TEST_F(Physics, SettingThePositionPlacesTheBodyThereAtTheNextStep) {
    SceneObject& o = object("o", {0, 0});
    body(o, BodyType::Dynamic);
    box(o, {0.2f, 0.2f}, false);
    SceneObject& zone = object("zone", {5, 0});
    box(zone, {1, 1});
    Recorder& rz = recorder(zone);
    // Lets the simulation take up the body at the origin first, so that there is an old position
    // it could wrongly restore.
    steps(2);
    o.setPosition({5, 0});
    steps(1);
    // Compared exactly: the body has no velocity and no gravity, so the step has nothing to add to
    // the position it was given.
    EXPECT_EQ(o.position(), Vec3(5, 0, 0));  // not pulled back to where the simulation had it
    EXPECT_EQ(rz.kinds(), "E");
    ASSERT_FALSE(rz.seen().empty());
    EXPECT_EQ(rz.seen()[0].frame, 3);
}

TEST_F(Physics, ColliderReparentedUnderABodyMovesWithIt) {
    SceneObject& mover = object("mover", {0, 0});
    body(mover, BodyType::Kinematic).setVelocity({5, 0});
    SceneObject& probe = object("probe", {0, 0});
    box(probe, {0.2f, 0.2f});
    SceneObject& target = object("target", {2, 0});
    box(target, {0.2f, 0.2f});
    Recorder& rt = recorder(target);

    steps(2);
    EXPECT_EQ(probe.position(), Vec3(0, 0, 0));  // its own static body
    probe.setParent(&mover);
    // The mover is at 0.2 when the probe joins it and goes on to 2.7. The probe and the target
    // have half widths of 0.1, so they meet with the probe at 1.8, well within the tolerance
    // below.
    steps(25);
    const Seen* hit = rt.first('E');
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->other, "probe");
    EXPECT_NEAR(hit->otherAt.x, 2, 0.35f);
}

TEST_F(Physics, BodyAddedToAnObjectWithAColliderTakesItAlong) {
    SceneObject& o = object("o", {0, 0});
    box(o, {0.2f, 0.2f});
    SceneObject& target = object("target", {2, 0});
    box(target, {0.2f, 0.2f});
    Recorder& rt = recorder(target);
    // The collider has no body for these two steps, so the physics has already taken it up as a
    // still one when the body arrives.
    steps(2);
    body(o, BodyType::Kinematic).setVelocity({5, 0});
    steps(22);
    // Only the 22 steps after the body was added count: 22 x 0.1 = 2.2.
    EXPECT_NEAR(o.position().x, 2.2f, 1e-4f);
    const Seen* hit = rt.first('E');
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(hit->otherAt.x, 2, 0.35f);
}

// ---------------------------------------------------------------- moving

class MovePosition : public Physics, public ::testing::WithParamInterface<BodyType> {};

// A move asked for between frames is held as pending, carried out by the next step and then
// cleared. The zone hears E in that same step, so contacts are found at the new place rather than
// a step later. It must work for static bodies too, which have no motion of their own.
TEST_P(MovePosition, IsTakenAtTheNextStepAndSeenByThatStepsContacts) {
    SceneObject& o = object("mover", {0, 0});
    Body& b = body(o, GetParam());
    box(o, {0.2f, 0.2f});
    SceneObject& zone = object("zone", {3, 4});
    box(zone, {0.5f, 0.5f});
    Recorder& rz = recorder(zone);
    steps(1);

    b.movePosition({3, 4});
    // Asking for the move must not touch the object yet; both the old position and the pending
    // flag are checked before the step.
    EXPECT_EQ(o.position(), Vec3(0, 0, 0));
    EXPECT_TRUE(b.hasPendingMove());
    steps(1);
    EXPECT_NEAR(o.position().x, 3, 1e-5f);
    EXPECT_NEAR(o.position().y, 4, 1e-5f);
    EXPECT_FALSE(b.hasPendingMove());
    EXPECT_EQ(rz.kinds(), "E");
    steps(1);
    EXPECT_NEAR(o.position().x, 3, 1e-5f);  // once only
    EXPECT_EQ(rz.kinds(), "ES");
}

INSTANTIATE_TEST_SUITE_P(EachType, MovePosition,
                         ::testing::Values(BodyType::Dynamic, BodyType::Kinematic, BodyType::Static));

TEST_F(Physics, RemovedBodyLeavesItsObjectStillAndItsColliderStatic) {
    SceneObject& o = object("o", {0, 0});
    Body& b = body(o, BodyType::Kinematic);
    b.setVelocity({1, 0});
    box(o, {0.2f, 0.2f});
    steps(2);
    const float x = o.position().x;
    // Two steps at 1 x 0.02 each.
    EXPECT_NEAR(x, 0.04f, 1e-6f);

    engine.destroy(b);
    engine.frame(3 * kStep);  // three fixed steps before the body is actually removed
    // Exact equality, because the component exists until the frame ends and its velocity of 1
    // would otherwise add 0.06 over these three steps.
    EXPECT_EQ(o.position().x, x);
    EXPECT_EQ(o.get<Body>(), nullptr);
    steps(3);
    EXPECT_EQ(o.position().x, x);
    EXPECT_FALSE(o.destroyed());

    // The object has lost its body but keeps its collider, and a fresh shot proves it. The shot
    // runs from -1 to 0.5 and meets the box at 0.04 - 0.2 = -0.16. The last check shows that the
    // object did not move for it.
    SceneObject& shot = object("shot", {-1, 0});
    body(shot, BodyType::Kinematic).setVelocity({5, 0});
    box(shot, {0.2f, 0.2f});
    Recorder& rs = recorder(shot);
    steps(15);
    const Seen* hit = rs.first('E');
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->other, "o");
    EXPECT_EQ(o.position().x, x);
}

enum class Shape { None, Solid, Trigger };

class Velocity : public Physics, public ::testing::WithParamInterface<std::tuple<BodyType, Shape>> {};

TEST_P(Velocity, MovesTheObjectByVelocityTimesStepEachStep) {
    const auto [type, shape] = GetParam();
    SceneObject& o = object("o", {1, 2});
    Body& b = body(o, type);
    if (shape != Shape::None) box(o, {0.5f, 0.5f}, shape == Shape::Trigger);
    b.setVelocity({2, -1});
    b.setAngularVelocity(90);
    // Each step adds 0.04 to x, -0.02 to y and 1.8 degrees, ending at (1.4, 1.8) and 18 degrees.
    // Comparing after each step catches a motion that starts late or is applied twice, which a
    // check at the end could blur.
    for (int k = 1; k <= 10; ++k) {
        steps(1);
        EXPECT_NEAR(o.position().x, 1 + 2 * kStep * static_cast<float>(k), 1e-5f) << "step " << k;
        EXPECT_NEAR(o.position().y, 2 - 1 * kStep * static_cast<float>(k), 1e-5f) << "step " << k;
        EXPECT_NEAR(o.rotation(), 90 * kStep * static_cast<float>(k), 1e-3f) << "step " << k;
    }
    // Exact, so nothing may damp the velocities or change them in converting between degrees and
    // radians.
    EXPECT_EQ(b.velocity(), Vec2(2, -1));
    EXPECT_EQ(b.angularVelocity(), 90.0f);
}

INSTANTIATE_TEST_SUITE_P(MovingTypes, Velocity,
                         ::testing::Combine(::testing::Values(BodyType::Dynamic, BodyType::Kinematic),
                                            ::testing::Values(Shape::None, Shape::Solid, Shape::Trigger)));

// A body with no collider needs nothing of Box2D's world, but ends each step where a
// kinematic or static Box2D body would have, to the last bit: clamped when too fast, its
// velocities its own. Given a trigger later, it meets what it reaches.
TEST_F(Physics, BodyWithNoColliderMovesBitForBitAsBox2DsOwn) {
    struct Case {
        BodyType type;
        Vec2 at, v;
        float spin;  // degrees per second
    };
    // The third case asks for 3.84 units and 180 degrees in a step, where Box2D by default allows
    // 2 units and a quarter turn. The fourth carries negative zeros, whose sign shows only in the
    // bits.
    const Case cases[] = {
        {BodyType::Kinematic, {-10.55f, 0}, {-10.38f, 0}, 0},
        {BodyType::Kinematic, {1.3f, -2.7f}, {0.7f, -4.1f}, 39},
        {BodyType::Kinematic, {0, 0}, {150, -120}, 9000},  // beyond what one step may move or turn
        {BodyType::Kinematic, {-0.0f, 3}, {-0.0f, 0.25f}, -0.0f},
        {BodyType::Static, {4.25f, 1.5f}, {0, 0}, 0},
    };
    // Gravity is set as in an ordinary world but has no effect here: the bodies compared are
    // kinematic or static.
    b2World bare(b2Vec2(0, -9.81f));
    std::vector<b2Body*> theirs;
    std::vector<SceneObject*> ours;
    for (const Case& c : cases) {
        b2BodyDef d;
        d.type = c.type == BodyType::Static ? b2_staticBody : b2_kinematicBody;
        d.position.Set(c.at.x, c.at.y);
        if (c.type != BodyType::Static) {
            d.linearVelocity.Set(c.v.x, c.v.y);
            d.angularVelocity = c.spin * kDegToRad;
        }
        theirs.push_back(bare.CreateBody(&d));
        SceneObject& o = object("o", c.at);
        Body& b = body(o, c.type);
        b.setVelocity(c.v);
        b.setAngularVelocity(c.spin);
        ours.push_back(&o);
    }
    // Comparing floats with == would take -0.0 and 0.0 as equal; comparing their bits does not.
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    for (int k = 1; k <= 60; ++k) {
        steps(1);
        // The iteration counts make no difference to these bodies, which have no contacts or
        // joints to solve.
        bare.Step(kStep, 8, 3);
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const b2Vec2 p = theirs[i]->GetPosition();
            EXPECT_EQ(bits(ours[i]->position().x), bits(p.x)) << "body " << i << " step " << k;
            EXPECT_EQ(bits(ours[i]->position().y), bits(p.y)) << "body " << i << " step " << k;
            // Multiplies by the reciprocal on purpose: dividing by kDegToRad can round differently
            // in the last bit, and this comparison has no tolerance.
            EXPECT_EQ(bits(ours[i]->rotation()), bits(theirs[i]->GetAngle() * (1.0f / kDegToRad)))
                << "body " << i << " step " << k;
        }
    }
    // The second one, given a trigger, meets a trigger placed just ahead of it.
    SceneObject& mover = *ours[1];
    box(mover, {0.5f, 0.5f});
    Recorder& r = recorder(mover);
    const Vec3 at = mover.position();
    SceneObject& ahead = object("ahead", {at.x + 0.1f, at.y - 0.6f});
    body(ahead, BodyType::Static);
    box(ahead, {0.5f, 0.5f});
    // The mover drops 4.1 x 0.02 = 0.082 a step, so ten steps carry it 0.82 down, past the centre
    // of a trigger placed 0.6 below.
    steps(10);
    ASSERT_NE(r.first('E'), nullptr);
    EXPECT_EQ(r.first('E')->other, "ahead");
}

TEST_F(Physics, GravityPullsDynamicBodiesByTheirScaleOnly) {
    struct Case {
        BodyType type;
        float scale;
        float expectedVy;  // after 10 steps
    };
    // Ten steps last 0.2 seconds, so full gravity gives -9.81 x 0.2 = -1.962 and half the scale
    // gives half of that. The kinematic and static bodies have a scale of 1 and must still ignore
    // it.
    const Case cases[] = {{BodyType::Dynamic, 1, -9.81f * 0.2f},
                          {BodyType::Dynamic, 0.5f, -9.81f * 0.1f},
                          {BodyType::Dynamic, 0, 0},
                          {BodyType::Kinematic, 1, 0},
                          {BodyType::Static, 1, 0}};
    std::vector<std::pair<SceneObject*, Body*>> made;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SceneObject& o = object("o" + std::to_string(i), {static_cast<float>(i) * 10, 0});
        made.emplace_back(&o, &body(o, cases[i].type, cases[i].scale));
    }
    steps(10);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(made[i].second->velocity().y, cases[i].expectedVy, 1e-4f);
        // semi-implicit Euler: the step's new velocity moves the body
        const float fallen = cases[i].expectedVy * kStep * 5.5f;
        // After step k the speed is k tenths of the final one, so the distance is the final speed
        // times the step times (1 + 2 + ... + 10) / 10 = 5.5. At full gravity that is -1.962 x
        // 0.02 x 5.5, about -0.216.
        EXPECT_NEAR(made[i].first->position().y, fallen, 1e-4f);
    }
}

TEST_F(Physics, ForceUpPushesAlongTheBodysOwnUpAsIfItWeighedOne) {
    // The variants are no collider, a small box, a 3 by 3 box and a circle of radius 2. Their
    // areas differ widely, so a mass taken from the shape would give each a different speed. A
    // mass of one gives 10 x 0.02 = 0.2 for each of them.
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        SceneObject& o = object("o", {static_cast<float>(variant) * 10, 0});
        o.setRotation(90);  // up is -x
        Body& b = body(o, BodyType::Dynamic);
        if (variant == 1) box(o, {0.5f, 0.5f}, false);
        if (variant == 2) box(o, {3, 3}, false);
        if (variant == 3) {
            Collider& c = o.add<Collider>();
            c.shape = ColliderShape::Circle;
            c.radius = 2;
        }
        b.addRelativeForceUp(10);
        steps(1);
        EXPECT_NEAR(b.velocity().x, -10 * kStep, 1e-5f);
        EXPECT_NEAR(b.velocity().y, 0, 1e-5f);
        steps(1);  // the force was for one step
        // With the force gone and nothing to slow the body, the speed must stay at 0.2. A force
        // that was kept would have doubled it.
        EXPECT_NEAR(b.velocity().x, -10 * kStep, 1e-5f);
        engine.destroy(o);
    }
}

TEST_F(Physics, TypeChangedAtRunTimeTakesEffect) {
    SceneObject& o = object("o", {0, 0});
    Body& b = body(o, BodyType::Kinematic, 1);
    box(o, {0.5f, 0.5f}, false);
    steps(5);
    EXPECT_EQ(o.position().y, 0);
    // Only the public field changes; the physics has to notice it by itself at the next step.
    b.type = BodyType::Dynamic;
    steps(5);
    // Five steps of free fall give 0.059 and a speed of 0.98. Four would give only 0.039, so this
    // bound also shows that the change took effect in the first of the five.
    EXPECT_LT(o.position().y, -0.04f);
    EXPECT_LT(b.velocity().y, -0.4f);
}

// ---------------------------------------------------------------- collisions

TEST_F(Physics, FallingBodyLandsOnAColliderWithoutBodyWithOneCollisionEnter) {
    SceneObject& ground = object("ground", {0, 0});
    box(ground, {10, 1}, false);
    Recorder& rg = recorder(ground);
    SceneObject& crate = object("crate", {0, 2});
    body(crate, BodyType::Dynamic, 1);
    box(crate, {1, 1}, false);
    Recorder& rc = recorder(crate);

    // The crate has 1 unit to fall, which takes about 23 steps, and then rests for the remaining
    // ones. Resting must add no further letters.
    steps(100);
    EXPECT_EQ(rc.kinds(), "C");
    EXPECT_EQ(rg.kinds(), "C");
    ASSERT_FALSE(rc.seen().empty());
    EXPECT_EQ(rc.seen()[0].other, "ground");
    ASSERT_FALSE(rg.seen().empty());
    EXPECT_EQ(rg.seen()[0].other, "crate");
    // The ground's top is at 0.5 and the crate's half height is 0.5, so it rests with its centre
    // at 1, give or take the solver's small overlap.
    EXPECT_NEAR(crate.position().y, 1, 0.05f);
    EXPECT_EQ(ground.position(), Vec3(0, 0, 0));
}

// ---------------------------------------------------------------- changes during delivery

TEST_F(Physics, DestroyingTheOtherSideOnEnterEndsThePair) {
    auto [a, ra, b, rb] = overlappingPair();
    // Whoever hears first destroys the other; the loser's recorder is freed with it.
    int heard = 0;
    ra.then = [&](char, Collider& other) {
        ++heard;
        engine.destroy(other.object());
    };
    // The copy refers to the same counter, so heard adds up the contacts of both sides.
    rb.then = ra.then;

    // Three steps run in this one frame while the destroyed object still exists, so the second and
    // third would bring stays if the pair were not dropped at once.
    engine.frame(3 * kStep);  // the destroyed side lingers until the end of this frame
    steps(3);
    EXPECT_EQ(heard, 1);
}

// Each name tells whose reaction does the cutting and who is cut. Cutting the ship takes the hull
// with it, as the hull is its child.
enum class Cut { MineCutsShip, HullCutsShip, HullCutsMine };

class Interrupted : public Physics, public ::testing::WithParamInterface<std::tuple<Cut, bool>> {};

// The mine is made first so that it hears first; the hull hears before its ship does.
TEST_P(Interrupted, NothingIsDeliveredAfterEitherSideIsDestroyedOrDeactivatedInADelivery) {
    const auto [cut, destroy] = GetParam();
    SceneObject& mine = object("mine", {0.5f, 0});
    box(mine, {1, 1});
    Recorder& rMine = recorder(mine);
    SceneObject& ship = object("ship", {0, 0});
    body(ship, BodyType::Kinematic);
    Recorder& rShip = recorder(ship);
    SceneObject& hull = object("hull", {0, 0}, &ship);
    box(hull, {1, 1});
    Recorder& rHull = recorder(hull);
    // 0 means that no cut has happened yet; after that it holds the sequence number of the contact
    // during which the cut was made.
    int cutAt = 0;
    SceneObject& victim = cut == Cut::HullCutsMine ? mine : ship;
    (cut == Cut::MineCutsShip ? rMine : rHull).then = [&, destroy = destroy](char k, Collider&) {
        // Cuts once, on the first enter. Without the second test a later enter could move cutAt
        // forward and hide a contact that should not have been delivered.
        if (k != 'E' || cutAt) return;
        // note() has just numbered this contact, so this is its own number, and anything delivered
        // later has a higher one. If the hull cuts, the mine heard 1 and the hull 2, so cutAt is
        // 2.
        cutAt = gSequence;
        if (destroy) engine.destroy(victim);
        else victim.setActive(false);
    };

    // Taken before stepping, as a destroyed object takes its recorder with it and the references
    // above are then dead. The loop below reads only these.
    const auto mineHeard = rMine.history, shipHeard = rShip.history, hullHeard = rHull.history;

    steps(4);
    // Without this the loop would pass with nothing proved if no contact ever happened.
    ASSERT_NE(cutAt, 0);
    for (const auto& h : {mineHeard, shipHeard, hullHeard})
        for (const Seen& s : h->seen) EXPECT_LE(s.seq, cutAt) << s.kind << " at frame " << s.frame;
    EXPECT_EQ(shipHeard->kinds(), "");  // it would have heard last
}

INSTANTIATE_TEST_SUITE_P(DestroyOrDeactivate, Interrupted,
                         ::testing::Combine(::testing::Values(Cut::MineCutsShip, Cut::HullCutsShip,
                                                              Cut::HullCutsMine),
                                            ::testing::Bool()));

// ---------------------------------------------------------------- taking part

TEST_F(Physics, InactiveObjectsTakeNoPart) {
    SceneObject& zone = object("zone", {0, 0});
    box(zone, {1, 1});
    Recorder& rz = recorder(zone);
    zone.setActive(false);
    SceneObject& rock = object("rock", {0.3f, 0});
    body(rock, BodyType::Dynamic, 1);
    box(rock, {0.5f, 0.5f});
    Recorder& rr = recorder(rock);
    rock.setActive(false);

    steps(3);
    // Three steps of falling would have moved it about 0.024, so exact equality shows that the
    // body was left alone.
    EXPECT_EQ(rock.position(), Vec3(0.3f, 0, 0));  // an inactive body does not fall
    EXPECT_EQ(rz.kinds(), "");
    EXPECT_EQ(rr.kinds(), "");

    rock.setActive(true);
    zone.setActive(true);
    // A single step has to be enough for both to return, for the contact to be found and told to
    // both sides, and for gravity to act again.
    steps(1);
    EXPECT_EQ(rz.kinds(), "E");
    EXPECT_EQ(rr.kinds(), "E");
    EXPECT_LT(rock.position().y, 0);
}

TEST_F(Physics, AnInactiveChildColliderIsLeftOutWhileItsBodyGoesOn) {
    SceneObject& ship = object("ship", {0, 0});
    body(ship, BodyType::Kinematic).setVelocity({5, 0});
    SceneObject& front = object("front", {1, 0}, &ship);
    box(front, {0.2f, 0.2f});
    SceneObject& back = object("back", {-1, 0}, &ship);
    box(back, {0.2f, 0.2f});
    back.setActive(false);
    SceneObject& gate = object("gate", {2, 0});
    box(gate, {0.2f, 0.2f});
    Recorder& rg = recorder(gate);

    // The front goes from 1 to 5.5 and the back from -1 to 3.5, past the gate at 2 in both cases.
    // Fewer than about 30 steps would end before the back one got there, and the test would prove
    // nothing.
    steps(45);  // both children pass the gate; only the active one counts
    int enters = 0;
    for (const Seen& s : rg.seen())
        if (s.kind == 'E') {
            ++enters;
            EXPECT_EQ(s.other, "front");
        }
    EXPECT_EQ(enters, 1);
}

// ---------------------------------------------------------------- shapes

struct ScaledShape {
    ColliderShape shape;
    // The scaled shapes reach out to 1.5 and the probe is 0.1 wide. At 1.3 its near edge is at
    // 1.25, inside; at 1.7 it is at 1.65, outside.
    float probeX;
    bool touches;
};

class ScaledColliders : public Physics, public ::testing::WithParamInterface<ScaledShape> {};

TEST_P(ScaledColliders, FollowTheWorldScale) {
    const ScaledShape p = GetParam();
    SceneObject& root = object("root", {0, 0});
    // The scale is on the parent and the collider on the child, so the child's local scale alone
    // would give a half width of 0.5 and miss the probe at 1.3.
    root.setLocalScale({3, 3, 1});
    SceneObject& part = object("part", {0, 0}, &root);
    Collider& c = part.add<Collider>();
    c.shape = p.shape;
    c.isTrigger = true;
    c.size = {1, 1};
    c.radius = 0.5f;
    // The same square as the box, so box and polygon share their expected results.
    c.points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    SceneObject& probe = object("probe", {p.probeX, 0});
    body(probe, BodyType::Kinematic);
    box(probe, {0.1f, 0.1f});
    Recorder& rp = recorder(probe);
    steps(1);
    EXPECT_EQ(rp.kinds(), p.touches ? "E" : "");
}

INSTANTIATE_TEST_SUITE_P(EachShape, ScaledColliders,
                         ::testing::Values(ScaledShape{ColliderShape::Box, 1.3f, true},
                                           ScaledShape{ColliderShape::Box, 1.7f, false},
                                           ScaledShape{ColliderShape::Circle, 1.3f, true},
                                           ScaledShape{ColliderShape::Circle, 1.7f, false},
                                           ScaledShape{ColliderShape::Polygon, 1.3f, true},
                                           ScaledShape{ColliderShape::Polygon, 1.7f, false}));

TEST_F(Physics, ColliderChangedAtRunTimeIsRebuilt) {
    SceneObject& zone = object("zone", {0, 0});
    Collider& c = box(zone, {0.2f, 0.2f});
    SceneObject& probe = object("probe", {1, 0});
    body(probe, BodyType::Kinematic);
    box(probe, {0.1f, 0.1f});
    Recorder& rp = recorder(probe);
    steps(2);
    EXPECT_EQ(rp.kinds(), "");
    // The right edge moves from 0.1 to 1.5, past the probe's near edge at 0.95.
    c.size = {3, 3};
    steps(2);
    EXPECT_EQ(rp.kinds(), "ES");
    // Shrinks the reach to 0.15. Leaving adds no letter, so the string stays the same, and only
    // the E after the scale is restored shows that the contact had ended.
    zone.setLocalScale({0.1f, 0.1f, 1});
    steps(1);
    EXPECT_EQ(rp.kinds(), "ES");
    zone.setLocalScale({1, 1, 1});
    steps(1);
    EXPECT_EQ(rp.kinds(), "ESE");
    c.offset = {-5, 0};
    steps(1);
    EXPECT_EQ(rp.kinds(), "ESE");
    c.offset = {0, 0};
    steps(1);
    // Four letters in all: the enter and stay from the larger size, then one enter for each
    // return, first from the small scale and then from the far offset.
    EXPECT_EQ(rp.kinds(), "ESEE");
}

// Records and the shapes of triggers that are not round are reused as objects come and go,
// more at once than are kept ready at the start: each trigger meets with its own shape.
// A box probe reaches its zone's corner, a circle of the same width does not.
TEST_F(Physics, ReusedTriggersMeetWithTheirOwnShapes) {
    constexpr int kPairs = 100;
    const auto spot = [](int i) { return Vec2{static_cast<float>(i) * 10, 0}; };
    // The zone's near corner is at (0.4, 0.4) from the probe's centre. A box probe reaches (0.5,
    // 0.5) and overlaps it; a circle of radius 0.5 falls short, as the corner is 0.57 away. Pairs
    // are 10 apart, so no probe can meet another pair's zone.
    for (int i = 0; i < kPairs; ++i) box(object("zone", spot(i) + Vec2{0.9f, 0.9f}), {1, 1});
    for (int generation = 0; generation < 4; ++generation) {
        std::vector<SceneObject*> probes;
        std::vector<Recorder*> heard;
        for (int i = 0; i < kPairs; ++i) {
            SceneObject& p = object("probe", spot(i));
            body(p, BodyType::Kinematic);
            Collider& c = box(p, {1, 1});
            // Box and circle alternate along the row and swap from one generation to the next, so
            // each spot gets the other shape each time. A shape left over from the previous probe
            // would give the wrong answer.
            if ((i + generation) % 2) {
                c.shape = ColliderShape::Circle;
                c.radius = 0.5f;
            }
            probes.push_back(&p);
            heard.push_back(&recorder(p));
        }
        steps(1);
        // The results are read before the probes are destroyed below, because the recorders go
        // with them.
        for (int i = 0; i < kPairs; ++i)
            EXPECT_EQ(heard[static_cast<std::size_t>(i)]->kinds(), (i + generation) % 2 ? "" : "E")
                << "probe " << i << " of generation " << generation;
        for (SceneObject* p : probes) engine.destroy(*p);
        // Lets the destroyed probes go before the next generation is made, so that what they held
        // can be used again.
        steps(1);
    }
}

TEST_F(Physics, DegenerateShapesAreLoggedAndStillTakePart) {
    // The log is shared between tests, so an older line naming 'flat' could otherwise satisfy the
    // search below.
    Log::clear();
    SceneObject& flat = object("flat", {0, 0});
    Collider& c = flat.add<Collider>();
    c.shape = ColliderShape::Polygon;
    c.isTrigger = true;
    c.points = {{0, 0}, {1, 0}, {2, 0}};  // a line
    SceneObject& probe = object("probe", {1, 0});  // where the stand-in box goes
    body(probe, BodyType::Kinematic);
    box(probe, {0.1f, 0.1f});
    Recorder& rp = recorder(probe);
    steps(1);
    EXPECT_EQ(rp.kinds(), "E");
    bool logged = false;
    for (const auto& line : Log::lines()) logged = logged || line.find("'flat'") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---------------------------------------------------------------- determinism

std::vector<float> pileAfter(int stepsToRun) {
    Engine e;
    PhysicsSystem p(e);
    std::vector<SceneObject*> crates;
    e.build([&] {
        SceneObject& ground = e.create("ground");
        Collider& g = ground.add<Collider>();
        g.size = {20, 1};
        for (int i = 0; i < 12; ++i) {
            SceneObject& o = e.create("crate");
            // Three columns 0.7 apart, each crate 0.9 higher than the one before, from 1.5 up to
            // 11.4. With the growing tilt they land at different times and on their corners, which
            // gives the solver many uneven contacts.
            o.setPosition({static_cast<float>(i % 3) * 0.7f - 0.7f, 1.5f + static_cast<float>(i) * 0.9f});
            o.setRotation(static_cast<float>(i) * 13);
            o.add<Body>();
            o.add<Collider>().size = {0.6f, 0.6f};
            crates.push_back(&o);
        }
        SceneObject& sweep = e.create("sweep");
        sweep.setPosition({-6, 1});
        Body& sb = sweep.add<Body>();
        sb.type = BodyType::Kinematic;
        // Moves from -6 to 2 in the 200 steps used below, straight through the middle of the pile,
        // so that crates are pushed while others are still settling.
        sb.setVelocity({2, 0});
        sweep.add<Collider>().size = {0.5f, 2};
    });
    for (int i = 0; i < stepsToRun; ++i) e.frame(kStep);
    std::vector<float> out;
    for (SceneObject* o : crates) {
        out.push_back(o->position().x);
        out.push_back(o->position().y);
        out.push_back(o->rotation());
    }
    return out;
}

// The first engine is gone before the second is made, so a difference can come only from something
// that outlives an engine or from an order that varies between runs. Exact equality is meant: in a
// pile a tiny difference soon grows, and a tolerance would hide where it began.
TEST(PhysicsDeterminism, TheSameSceneEndsTheSameBitForBit) {
    const std::vector<float> first = pileAfter(200);
    const std::vector<float> second = pileAfter(200);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

}  // namespace
}  // namespace af
