/*
 * Tests of the animator, which plays clips of keyed tracks and timed events on scene objects. The
 * fixture holds an engine and the animation system built on it. A test adds clips as states, plays
 * one or leaves it to the default state, and then either runs engine frames or calls advance for
 * one exact, long step. What happened is read from the objects the tracks drive, from the state's
 * name and time, and from event and log counts. The parameterised fixtures run one body over
 * several transition sources, coloured components and changes to the child tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/animation.h"
#include "platform/render/components.h"

namespace af {
namespace {

// Sixty of these make a second, so 15 frames are 0.25 s and 30 are half of a one-second clip.
constexpr float kFrame = 1.0f / 60.0f;

AnimTrack track(std::string path, AnimProperty p, std::vector<Keyframe> keys) {
    return AnimTrack{std::move(path), p, std::move(keys)};
}

// Two keys, one at each end of the clip, so the value at time t is from + (to - from) * t /
// duration. An empty path drives the animator's own object.
AnimClip ramp(AnimProperty p, float from, float to, float duration, bool loop = false, std::string path = "") {
    AnimClip c;
    c.duration = duration;
    c.loop = loop;
    c.tracks.push_back(track(std::move(path), p, {{0, from}, {duration, to}}));
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    Animator& animatorOn(SceneObject& o) { return o.add<Animator>(); }
    // Counts lines that hold the text, not how often it occurs, over the whole log; a test that
    // expects an exact number clears the log first.
    int logMentions(const std::string& needle) const {
        const auto& lines = Log::lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        }));
    }

    Engine engine;
    // Declared after the engine it is built on, so it is made later and destroyed earlier.
    AnimationSystem animation{engine};
};

TEST_F(AnimatorTest, SecondPlayRestartsTheState) {
    auto& o = engine.create("pulse");
    auto& a = animatorOn(o);
    AnimClip c = ramp(AnimProperty::ScaleX, 0, 2, 1);
    int starts = 0;
    c.events.push_back({0, [&] { ++starts; }});
    a.addState("Pulse", c);
    a.play("Pulse");
    frames(30);
    EXPECT_NEAR(a.stateTime(), 0.5f, 1e-4);
    EXPECT_NEAR(o.localScale().x, 1.0f, 1e-3);
    EXPECT_EQ(starts, 1);

    a.play("Pulse");
    // Playing puts the time back to 0 at once, before any frame. The next frame then adds one full
    // step, and the event at time 0 fires in it.
    EXPECT_EQ(a.stateTime(), 0);
    frames(1);
    EXPECT_NEAR(a.stateTime(), kFrame, 1e-5);
    EXPECT_NEAR(o.localScale().x, 2 * kFrame, 1e-4);
    EXPECT_EQ(starts, 2) << "the restarted pass fires its events again";
}

TEST_F(AnimatorTest, UnscaledAnimatorRunsAtTimeScaleZeroAndScaledOneWaits) {
    auto& scaled = engine.create("scaled");
    auto& unscaled = engine.create("unscaled");
    auto& sa = animatorOn(scaled);
    auto& ua = animatorOn(unscaled);
    ua.unscaledTime = true;
    for (auto* a : {&sa, &ua}) {
        a->addState("Slide", ramp(AnimProperty::PosX, 0, 10, 1));
        a->setDefaultState("Slide");
    }
    engine.time().timeScale = 0;
    frames(30);
    EXPECT_EQ(sa.stateTime(), 0);
    EXPECT_EQ(scaled.localPosition().x, 0);
    EXPECT_NEAR(ua.stateTime(), 0.5f, 1e-4);
    EXPECT_NEAR(unscaled.localPosition().x, 5, 1e-3);

    engine.time().timeScale = 2;
    frames(15);
    // 15 frames are 0.25 s. The scaled animator gains twice that and goes from 0 to 0.5, while the
    // unscaled one goes from 0.5 to 0.75.
    EXPECT_NEAR(sa.stateTime(), 0.5f, 1e-4) << "scaled time runs at the time scale";
    EXPECT_NEAR(ua.stateTime(), 0.75f, 1e-4) << "unscaled time ignores it";
}

TEST_F(AnimatorTest, DefaultStateIsEnteredOnTheFirstAdvanceUnlessOneWasPlayed) {
    auto& o = engine.create("o");
    auto& a = animatorOn(o);
    a.addState("Idle", ramp(AnimProperty::PosX, 0, 1, 1));
    a.addState("Intro", ramp(AnimProperty::PosX, 5, 6, 1));
    a.setDefaultState("Idle");
    EXPECT_EQ(a.currentState(), "") << "nothing runs before the first advance";
    frames(1);
    EXPECT_EQ(a.currentState(), "Idle");

    auto& o2 = engine.create("o2");
    auto& b = animatorOn(o2);
    b.addState("Idle", ramp(AnimProperty::PosX, 0, 1, 1));
    b.addState("Intro", ramp(AnimProperty::PosX, 5, 6, 1));
    b.setDefaultState("Idle");
    // A state played before the first advance must win over the default, which is entered only
    // when nothing runs yet.
    b.play("Intro");
    frames(1);
    EXPECT_EQ(b.currentState(), "Intro");
}

struct TransitionCase {
    const char* name;
    const char* from;  // "" = any state
};

class AnimatorTransitionTest : public AnimatorTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(AnimatorTransitionTest, BoolParameterSwitchesState) {
    auto& o = engine.create("panel");
    auto& a = animatorOn(o);
    a.addState("Closed", ramp(AnimProperty::PosY, 0, 0, 0.5f));
    a.addState("Open", ramp(AnimProperty::PosY, 0, 4, 0.5f));
    a.setDefaultState("Closed");
    a.addTransition({GetParam().from, "Open", "open", true});
    // Both transitions read the same parameter and want opposite values, so they cannot both apply
    // in one frame and send the panel back and forth.
    a.addTransition({"Open", "Closed", "open", false});

    frames(3);
    EXPECT_EQ(a.currentState(), "Closed");
    EXPECT_FALSE(a.getBool("open"));

    a.setBool("open", true);
    frames(1);
    EXPECT_EQ(a.currentState(), "Open");
    // The switch and the first step of the new state happen in the same frame, so its time is
    // already one frame and not 0.
    EXPECT_NEAR(a.stateTime(), kFrame, 1e-5) << "the new state starts from its beginning";
    // In the any-state case the condition stays true while Open plays. Were the state entered
    // again each frame, its time would stay near 0 and y would never reach 4.
    frames(60);
    EXPECT_EQ(a.currentState(), "Open") << "a transition into the current state does not restart it";
    EXPECT_NEAR(o.localPosition().y, 4, 1e-4);

    a.setBool("open", false);
    frames(1);
    EXPECT_EQ(a.currentState(), "Closed");
    EXPECT_NEAR(o.localPosition().y, 0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Sources, AnimatorTransitionTest,
                         ::testing::Values(TransitionCase{"FromState", "Closed"}, TransitionCase{"FromAny", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, EventFiresOncePerPass) {
    auto& o = engine.create("blinker");
    auto& a = animatorOn(o);
    AnimClip loop = ramp(AnimProperty::ColorA, 0, 1, 0.5f, true);
    int mid = 0, atStart = 0;
    loop.events.push_back({0.25f, [&] { ++mid; }});
    loop.events.push_back({0, [&] { ++atStart; }});
    a.addState("Blink", loop);
    a.play("Blink");

    frames(57);  // 0.95 s: the first pass and most of the second
    // The middle event falls at 0.25 s and 0.75 s, both within the 0.95 s run.
    EXPECT_EQ(mid, 2);
    EXPECT_EQ(atStart, 2) << "once at entry, once at the wrap";
    EXPECT_NEAR(a.stateTime(), 0.45f, 1e-3);

    // One long step crossing the loop point four times still fires once per pass.
    mid = 0;
    // The step takes the total from 0.95 s to 2.95 s, past the middle events at 1.25, 1.75, 2.25
    // and 2.75.
    a.advance(2.0f, 2.0f);
    EXPECT_EQ(mid, 4);
}

TEST_F(AnimatorTest, OneShotEventFiresOnceAndTheStateHoldsAtItsEnd) {
    auto& o = engine.create("shot");
    auto& a = animatorOn(o);
    AnimClip c = ramp(AnimProperty::PosX, 0, 3, 0.25f);
    int ends = 0;
    // The event sits on the very end of the clip. It must still fire there, and not again in the
    // later frames, when the state holds that same time.
    c.events.push_back({0.25f, [&] { ++ends; }});
    a.addState("Kick", c);
    a.play("Kick");
    frames(60);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(a.stateTime(), 0.25f, 1e-6);
    EXPECT_NEAR(o.localPosition().x, 3, 1e-5);

    // Once finished the animator leaves the object to the game.
    o.setLocalPosition({-7, 0, 0});
    frames(5);
    EXPECT_EQ(o.localPosition().x, -7);
}

TEST_F(AnimatorTest, EventThatPlaysAnotherStateStopsTheRestOfThePass) {
    auto& o = engine.create("chain");
    auto& a = animatorOn(o);
    int late = 0;
    AnimClip first = ramp(AnimProperty::PosX, 0, 1, 0.1f);
    first.events.push_back({0.05f, [&] { a.play("Second"); }});
    first.events.push_back({0.1f, [&] { ++late; }});
    a.addState("First", first);
    a.addState("Second", ramp(AnimProperty::PosX, 10, 20, 1));
    a.play("First");
    // The step reaches past both events, but the first one switches state. The event at 0.1 is
    // dropped with the old pass, and the 0.15 s left of the step are not carried into the new
    // state, whose time stays 0.
    a.advance(0.2f, 0.2f);
    EXPECT_EQ(a.currentState(), "Second");
    EXPECT_EQ(a.stateTime(), 0);
    EXPECT_EQ(late, 0);
    a.advance(0.5f, 0.5f);
    EXPECT_NEAR(o.localPosition().x, 15, 1e-4);
}

TEST_F(AnimatorTest, TrackOnChildPathMovesOnlyThatChild) {
    auto& root = engine.create("ship");
    auto& arm = engine.create("Arm", &root);
    auto& hand = engine.create("Hand", &arm);
    auto& decoy = engine.create("Hand", &root);  // same name, wrong place
    auto& a = animatorOn(root);
    // The path goes down by name from the animator's object: first its child Arm, then the child
    // Hand of that. The other Hand hangs directly under the root and does not match.
    a.addState("Wave", ramp(AnimProperty::PosY, 0, 2, 1, false, "Arm/Hand"));
    a.play("Wave");
    frames(30);
    EXPECT_NEAR(hand.localPosition().y, 1, 1e-3);
    EXPECT_EQ(arm.localPosition().y, 0);
    EXPECT_EQ(root.localPosition().y, 0);
    EXPECT_EQ(decoy.localPosition().y, 0);
}

TEST_F(AnimatorTest, PositionTrackOnAUiObjectMovesItsRectangle) {
    auto& panel = engine.create("panel");
    auto& rect = panel.add<UiRect>();
    rect.anchoredPosition = {0, -400};
    auto& a = animatorOn(panel);
    a.addState("SlideIn", ramp(AnimProperty::PosY, -400, 0, 0.5f));
    a.play("SlideIn");
    frames(15);
    // A quarter of a second is half of the clip, so the panel is half way from -400 to 0.
    EXPECT_NEAR(rect.anchoredPosition.y, -200, 1);
    frames(30);
    EXPECT_EQ(rect.anchoredPosition.y, 0);
    EXPECT_EQ(panel.localPosition(), Vec3(0, 0, 0)) << "the layout, not the transform, moves";
}

TEST_F(AnimatorTest, MissingPathIsSkippedAndLoggedOnce) {
    // The log is reached through its class and not through the engine, so lines left by earlier
    // tests would be counted too.
    Log::clear();
    auto& root = engine.create("lonely");
    auto& a = animatorOn(root);
    AnimClip c = ramp(AnimProperty::PosX, 0, 1, 1, false, "Nobody");
    c.tracks.push_back(track("", AnimProperty::PosY, {{0, 0}, {1, 1}}));
    a.addState("S", c);
    a.play("S");
    frames(30);
    EXPECT_NEAR(root.localPosition().y, 0.5f, 1e-3) << "the other tracks still run";
    // The path fails to resolve in each of the 30 frames, yet only one line may appear.
    EXPECT_EQ(logMentions("'Nobody'"), 1);
}

TEST_F(AnimatorTest, ActiveTrackSwitchesAnInactiveChildOnAndOff) {
    auto& root = engine.create("r");
    auto& flash = engine.create("Flash", &root);
    // Off from the start, so the path has to reach a child that is not active.
    flash.setActive(false);
    auto& a = animatorOn(root);
    AnimClip c;
    c.duration = 1;
    // Values run in straight lines between keys, so the switch-off is drawn as a steep fall from 1
    // to 0 within 0.01 s.
    c.tracks.push_back(track("Flash", AnimProperty::Active, {{0, 0}, {0.2f, 1}, {0.6f, 1}, {0.61f, 0}}));
    a.addState("Flash", c);
    a.play("Flash");
    frames(6);  // 0.1 s: value 0.5, still below the threshold
    EXPECT_FALSE(flash.activeSelf());
    frames(18);  // 0.4 s
    EXPECT_TRUE(flash.activeSelf());
    frames(18);  // 0.7 s
    EXPECT_FALSE(flash.activeSelf());
}

TEST_F(AnimatorTest, AnimatorOfInactiveObjectDoesNotAdvance) {
    auto& o = engine.create("sleeper");
    auto& a = animatorOn(o);
    a.addState("S", ramp(AnimProperty::PosX, 0, 1, 1));
    a.play("S");
    frames(6);
    o.setActive(false);
    const float before = a.stateTime();
    frames(30);
    EXPECT_EQ(a.stateTime(), before);
    o.setActive(true);
    frames(6);
    // The time picks up where it stopped; the 30 frames spent inactive are not made up for.
    EXPECT_NEAR(a.stateTime(), before + 6 * kFrame, 1e-4);
}

TEST_F(AnimatorTest, UnknownStateIsIgnoredAndLoggedOnce) {
    Log::clear();
    auto& o = engine.create("o");
    auto& a = animatorOn(o);
    a.addState("Idle", ramp(AnimProperty::PosX, 0, 1, 1));
    a.play("Idle");
    frames(6);
    const float before = a.stateTime();
    a.play("Jumpp");
    a.play("Jumpp");
    EXPECT_EQ(a.currentState(), "Idle");
    // No frame ran since the time was read, so it must match exactly: the unknown name neither
    // restarts nor stops the state.
    EXPECT_EQ(a.stateTime(), before);
    EXPECT_EQ(logMentions("'Jumpp'"), 1);
}

// Colour tracks reach whichever coloured component the target has.
template <class T>
class AnimatorColorTest : public AnimatorTest {};
using Coloured = ::testing::Types<Shape, Text, Image, RawImage>;
TYPED_TEST_SUITE(AnimatorColorTest, Coloured);

TYPED_TEST(AnimatorColorTest, ColourAndAlphaTracks) {
    // The base class depends on the type parameter here, so its members need this-> and add needs
    // the template keyword.
    auto& o = this->engine.create("tinted");
    auto& view = o.template add<TypeParam>();
    view.color = Color{1, 1, 1, 1};
    auto& a = this->animatorOn(o);
    AnimClip c = ramp(AnimProperty::ColorR, 1, 0, 1);
    // This track ends at 0.5 s, half way through the clip. At 0.25 s red has gone a quarter of its
    // way, to 0.75, and alpha half of its way, to 0.5. Green and blue have no track and must stay
    // as they were.
    c.tracks.push_back(track("", AnimProperty::ColorA, {{0, 1}, {0.5f, 0}}));
    a.addState("Fade", c);
    a.play("Fade");
    this->frames(15);  // 0.25 s
    EXPECT_NEAR(view.color.r, 0.75f, 1e-3);
    EXPECT_NEAR(view.color.a, 0.5f, 1e-3);
    EXPECT_EQ(view.color.g, 1);
    EXPECT_EQ(view.color.b, 1);
    this->frames(30);
    EXPECT_NEAR(view.color.a, 0, 1e-6) << "held past the last key";
}

TEST_F(AnimatorTest, KeysAreInterpolatedInTimeOrder) {
    auto& o = engine.create("o");
    auto& a = animatorOn(o);
    AnimClip c;
    c.duration = 2;
    // Given out of order on purpose.
    c.tracks.push_back(track("", AnimProperty::Rotation, {{2, 0}, {0, 0}, {1, 90}}));
    a.addState("Spin", c);
    a.play("Spin");
    // Sorted, the keys are 0 at 0 s, 90 at 1 s and 0 at 2 s. At 0.5 s the angle is 45 on the way
    // up, and at 1.5 s it is 45 again on the way down.
    a.advance(0.5f, 0.5f);
    EXPECT_NEAR(o.localRotation(), 45, 1e-4);
    a.advance(1.0f, 1.0f);
    EXPECT_NEAR(o.localRotation(), 45, 1e-4);
}

TEST_F(AnimatorTest, DestroyedAnimatorLeavesTheSystem) {
    auto& o = engine.create("o");
    animatorOn(o);
    EXPECT_EQ(animation.animatorCount(), 1u);
    engine.destroy(o);
    // The count has to be down after one frame; the test does not ask for it straight after the
    // call to destroy.
    frames(1);
    EXPECT_EQ(animation.animatorCount(), 0u);
}

}  // namespace
}  // namespace af

namespace af {
namespace {

TEST_F(AnimatorTest, OneSharedClipDrivesManyAnimatorsEachOnItsOwnTarget) {
    AnimClip c = ramp(AnimProperty::PosX, 0, 4, 1, false, "Child");
    std::vector<Animator*> reached;
    // Given out of order: sharing sorts it, as adding a state does.
    c.events.push_back({0.5f, nullptr, [&](Animator& who) { reached.push_back(&who); }});
    // This form of event is handed the animator that plays it. A shared clip cannot capture one
    // animator, since several run it.
    c.events.push_back({0.25f, nullptr, [&](Animator& who) { reached.push_back(&who); }});
    const auto shared = shareClip(std::move(c));
    ASSERT_EQ(shared->events.front().time, 0.25f);

    SceneObject& a = engine.create("A");
    SceneObject& b = engine.create("B");
    SceneObject& childA = engine.create("Child", &a);
    SceneObject& childB = engine.create("Child", &b);
    Animator& animA = animatorOn(a);
    Animator& animB = animatorOn(b);
    animA.addState("Slide", shared);
    animB.addState("Slide", shared);
    animA.play("Slide");
    frames(15);
    animB.play("Slide");
    frames(15);
    // A has run for 30 frames and B for 15, so the children stand at 4 * 0.5 = 2 and 4 * 0.25 = 1.
    EXPECT_NEAR(childA.localPosition().x, 2.0f, 1e-3);
    EXPECT_NEAR(childB.localPosition().x, 1.0f, 1e-3);
    // A's second event and B's first both fall due 0.25 s after B starts, and A's is expected
    // first.
    EXPECT_EQ(reached, (std::vector<Animator*>{&animA, &animA, &animB}));
    // One owner is the variable here and the other two are the animators, so neither of them made
    // a copy of the clip.
    EXPECT_EQ(shared.use_count(), 3);
}

// Animators that take on one set of parts play as one given the same states one by one,
// each on its own objects, with more tracks and states than fit inside an animator; a
// state given to one of them later is its own.
TEST_F(AnimatorTest, SharedPartsPlayAsStatesAddedOneByOne) {
    constexpr int kTracks = 9;
    AnimClip slide;
    slide.duration = 1;
    for (int i = 0; i < kTracks; ++i)
        slide.tracks.push_back(
            track("C" + std::to_string(i), AnimProperty::PosX, {{0, 0}, {1, static_cast<float>(i + 1)}}));
    const auto slideClip = shareClip(std::move(slide));
    const auto growClip = shareClip(ramp(AnimProperty::ScaleX, 1, 3, 1));
    const AnimTransition toGrow{"Slide", "Grow", "big", true};
    const auto parts = std::make_shared<const AnimatorParts>(
        AnimatorParts{.states = {{"Slide", slideClip}, {"Grow", growClip}}, .transitions = {toGrow}, .defaultState = "Slide"});

    // Both ways get the same clip pointers and the same child names, so a difference in play can
    // come only from how the states were handed over. Nothing is played by name: the default state
    // has to start by itself.
    auto build = [&](const char* name, bool shared) -> Animator& {
        SceneObject& o = engine.create(name);
        for (int i = 0; i < kTracks; ++i) engine.create("C" + std::to_string(i), &o);
        Animator& a = animatorOn(o);
        if (shared) {
            a.use(parts);
        } else {
            a.addState("Slide", slideClip);
            a.addState("Grow", growClip);
            a.addTransition(toGrow);
            a.setDefaultState("Slide");
        }
        return a;
    };
    Animator& one = build("one", true);
    Animator& two = build("two", true);
    Animator& byHand = build("byHand", false);
    auto xs = [&](const Animator& a) {
        std::vector<float> out;
        for (const SceneObject* c : a.object().children()) out.push_back(c->localPosition().x);
        return out;
    };
    frames(30);
    // Compared exactly, with no tolerance: the same clip over the same steps must give the same
    // floats.
    EXPECT_EQ(xs(one), xs(byHand));
    EXPECT_EQ(xs(two), xs(byHand));
    // The last child goes to 9 in one second and is at 4.5 after half of it.
    EXPECT_NEAR(xs(one)[kTracks - 1], 0.5f * kTracks, 1e-3) << "the last track drives the last child";

    // The transition belongs to the shared parts but the parameter to each animator, so setting it
    // on this one must leave the first in Slide.
    two.setBool("big", true);
    byHand.setBool("big", true);
    frames(15);
    EXPECT_EQ(one.currentState(), "Slide");
    EXPECT_EQ(two.currentState(), "Grow");
    EXPECT_EQ(two.object().localScale().x, byHand.object().localScale().x);
    EXPECT_NEAR(two.object().localScale().x, 1.5f, 1e-3);

    // One given more states, or another clip for a state, keeps them to itself.
    one.addState("Spin", ramp(AnimProperty::Rotation, 0, 90, 1));
    // Gives this animator another clip under a name the parts already use. The checks below make
    // sure that the parts, and through them the first animator, still have the old one.
    two.addState("Slide", growClip);
    EXPECT_TRUE(one.hasState("Spin"));
    EXPECT_FALSE(two.hasState("Spin"));
    EXPECT_EQ(parts->states.size(), 2u);
    EXPECT_EQ(parts->states[0].clip, slideClip);
    // The first animator has now run 30 + 15 + 15 frames, one full second, so each child stands at
    // its last key, i + 1.
    frames(15);
    for (int i = 0; i < kTracks; ++i)
        EXPECT_NEAR(xs(one)[static_cast<std::size_t>(i)], static_cast<float>(i + 1), 1e-3)
            << "the first still slides on its parts' clip";
    one.play("Spin");
    frames(30);
    EXPECT_NEAR(one.object().localRotation(), 45, 1e-2);
}

}  // namespace
}  // namespace af

namespace af {
namespace {

// What a colour track found stays its target only while nothing says otherwise: each
// case changes the child tree mid-play and names the shape that must take the colour.
struct RebindCase {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the cases capture nothing.
    void (*change)(Engine&, SceneObject& root, SceneObject& glow, Shape& first);
    int expected;  // 0: the first shape of "Glow", 1: its second, 2: the spare's
};

class AnimatorRebindTest : public AnimatorTest, public ::testing::WithParamInterface<RebindCase> {};

TEST_P(AnimatorRebindTest, ColourTrackWritesWhereThePathNowLeads) {
    SceneObject& root = engine.create("root");
    SceneObject& glow = engine.create("Glow", &root);
    SceneObject& spare = engine.create("Spare", &root);
    // The order matches the numbers in RebindCase::expected.
    Shape* shapes[] = {&glow.add<Shape>(), &glow.add<Shape>(), &spare.add<Shape>()};
    Animator& a = animatorOn(root);
    a.addState("Fade", ramp(AnimProperty::ColorA, 1, 0, 1, false, "Glow"));
    a.play("Fade");
    // Lets the animator find its target and write to it before the tree changes under it.
    frames(6);
    EXPECT_LT(shapes[0]->color.a, 1.0f);
    // Puts all three back to full alpha, so that a value other than 1 after the next frame shows
    // which shape was written to.
    for (Shape* s : shapes) s->color.a = 1;

    GetParam().change(engine, root, glow, *shapes[0]);
    // Asked before the frame runs. When the first shape is destroyed the loop starts at 1 and does
    // not read it again.
    const bool firstGoes = shapes[0]->destroyed();
    frames(1);
    for (int i = firstGoes ? 1 : 0; i < 3; ++i) {
        const float a = shapes[i]->color.a;
        if (i == GetParam().expected) {
            // Six frames ran before the change and one after it, so alpha is 1 - 7/60, about
            // 0.883: the new target takes up the running time and not a fresh start.
            EXPECT_NEAR(a, 1 - 7 * kFrame, 1e-4) << "shape " << i;
        } else {
            EXPECT_EQ(a, 1) << "shape " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AnimatorRebindTest,
    ::testing::Values(
        RebindCase{"Nothing", [](Engine&, SceneObject&, SceneObject&, Shape&) {}, 0},
        RebindCase{"FirstShapeDestroyed", [](Engine& e, SceneObject&, SceneObject&, Shape& first) { e.destroy(first); },
                   1},
        RebindCase{"Renamed",
                   [](Engine&, SceneObject& root, SceneObject& glow, Shape&) {
                       glow.setName("Old");
                       root.children()[1]->setName("Glow");
                   },
                   2},
        RebindCase{"MovedAway",
                   [](Engine&, SceneObject& root, SceneObject& glow, Shape&) {
                       // Glow goes under the spare, which is then the root's only child and takes
                       // the name. The path must now lead to the spare, although the old target
                       // still exists and is still called Glow one level down.
                       glow.setParent(root.children()[1]);
                       root.children()[0]->setName("Glow");
                   },
                   2}),
    [](const auto& info) { return std::string(info.param.name); });

// Layers above the base one play their own states alongside it; a layer skipped over
// plays nothing.
TEST_F(AnimatorTest, HigherLayerPlaysAlongsideTheBaseOne) {
    SceneObject& o = engine.create("o");
    Animator& a = animatorOn(o);
    a.addState("Move", ramp(AnimProperty::PosX, 0, 1, 1));
    a.addState("Grow", ramp(AnimProperty::ScaleX, 1, 2, 1));
    a.play("Move");
    frames(15);
    // Starts layer 2 with nothing on layer 1. The base state has run for 15 frames by then and
    // must go on undisturbed.
    a.play("Grow", 2);
    frames(15);
    EXPECT_EQ(a.currentState(0), "Move");
    EXPECT_EQ(a.currentState(1), "");
    EXPECT_EQ(a.currentState(2), "Grow");
    // A layer above the highest one used answers like the one skipped over: with no state.
    EXPECT_EQ(a.currentState(3), "");
    EXPECT_NEAR(a.stateTime(0), 0.5f, 1e-4);
    EXPECT_EQ(a.stateTime(1), 0);
    EXPECT_NEAR(a.stateTime(2), 0.25f, 1e-4);
    EXPECT_NEAR(o.localPosition().x, 0.5f, 1e-4);
    EXPECT_NEAR(o.localScale().x, 1.25f, 1e-4);
}

// A shape that goes while its animators sit still is neither written nor read again
// (AddressSanitizer sees to the latter): they carry on with the one now first.
class AnimatorShapeGoneTest : public AnimatorTest, public ::testing::WithParamInterface<int> {};

TEST_P(AnimatorShapeGoneTest, ColourGoesToTheShapeNowFirst) {
    SceneObject& root = engine.create("root");
    SceneObject& glow = engine.create("Glow", &root);
    Shape& first = glow.add<Shape>();
    Shape& second = glow.add<Shape>();
    animatorOn(root).addState("Fade", ramp(AnimProperty::ColorA, 1, 0, 1, false, "Glow"));
    root.get<Animator>()->play("Fade");
    if (GetParam() == 2) {
        // A second animator reaches the same shape by an empty path from its own object. It runs
        // in step with the first and writes the same values, so the numbers below hold for one
        // holder as for two.
        animatorOn(glow).addState("Fade", ramp(AnimProperty::ColorA, 1, 0, 1));
        glow.get<Animator>()->play("Fade");
    }
    frames(3);
    EXPECT_NEAR(first.color.a, 1 - 3 * kFrame, 1e-4);
    EXPECT_EQ(second.color.a, 1);

    // Switching off the root also stops an animator on the child, so the shape is destroyed while
    // none of its holders advances.
    root.setActive(false);
    engine.destroy(first);
    frames(2);
    root.setActive(true);
    frames(1);
    // Three frames before the pause and one after it make 4/60; the two frames in between do not
    // count.
    EXPECT_NEAR(second.color.a, 1 - 4 * kFrame, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Holders, AnimatorShapeGoneTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? std::string("One") : std::string("Two"); });

// A finished one-shot is left alone, yet what the game does to it afterwards counts.
TEST_F(AnimatorTest, FinishedOneShotRunsAgainWhenPlayedOrSwitched) {
    auto& o = engine.create("door");
    auto& a = animatorOn(o);
    a.addState("Open", ramp(AnimProperty::PosX, 0, 2, 0.1f));
    a.addState("Shut", ramp(AnimProperty::PosX, 5, 6, 0.1f));
    a.play("Open");
    frames(30);
    EXPECT_EQ(o.localPosition().x, 2);

    a.play("Open");
    frames(3);
    // Three frames are 0.05 s, half of the 0.1 s clip, which gives 1.
    EXPECT_NEAR(o.localPosition().x, 2 * 3 * kFrame / 0.1f, 1e-4) << "played again from its start";
    frames(30);

    // Added when the state has already ended. The parameter is still false, so the next frames
    // must change nothing; setting it must then wake the finished animator.
    a.addTransition({"Open", "Shut", "shut", true});
    frames(5);
    EXPECT_EQ(a.currentState(), "Open");
    a.setBool("shut", true);
    frames(1);
    EXPECT_EQ(a.currentState(), "Shut");
    frames(30);
    EXPECT_EQ(o.localPosition().x, 6);
}

}  // namespace
}  // namespace af
