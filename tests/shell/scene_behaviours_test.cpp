// The small behaviours scenes are assembled from, driven frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/body.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "tests/support/build.h"
#include "tests/support/fresh_state.h"
#include "shell/activation.h"
#include "shell/backgrounds.h"
#include "shell/notification.h"
#include "shell/render_particles.h"
#include "shell/rotator.h"
#include "shell/store_writers.h"
#include "shell/time_scale.h"
#include "state/keys.h"

namespace af {
namespace {

using testing::FreshState;

// Builds one small behaviour at a time on an otherwise empty engine, runs a known number of frames
// and checks the objects, the clock or the store. Many tests turn on when a behaviour acts: at
// creation, before the first frame's update, or on every frame. A check placed before the first
// frame is therefore as important as one after it. Most waits use frames of this length, while the
// physics tests pass 0.02 s. The store and the log outlast an engine, so the fixture also holds a
// FreshState.
constexpr float kFrame = 1.0f / 60;

// Runs a hook from its update, to create things in the middle of a frame.
class OnUpdate : public Behaviour {
public:
    std::function<void()> hook;
    void update() override {
        // The hook is taken out of the member before it is called, so it runs once, and it may set
        // a new hook without destroying the function that is running.
        if (hook) std::exchange(hook, nullptr)();
    }
};

class SceneBehaviours : public ::testing::Test {
protected:
    // Adds T inside a build scope so `configure` runs before awake.
    template <class T>
    T& make(SceneObject& on, const std::function<void(T&)>& configure = {}) {
        return testing::addConfigured<T>(engine, on, configure);
    }
    // Makes the object in a build scope of its own, then hands over to the overload above for the
    // component. The object's creation is therefore finished before the component is configured.
    template <class T>
    T& make(const std::string& name, const std::function<void(T&)>& configure = {}) {
        SceneObject* o = nullptr;
        engine.build([&] { o = &engine.create(name); });
        return make<T>(*o, configure);
    }
    SceneObject& object(const std::string& name, bool active = true) {
        SceneObject& o = engine.create(name);
        o.setActive(active);
        return o;
    }
    // Each call to engine.frame is one whole frame. Game time moves by dt times the time scale, so
    // under a stopped clock frames still run but waits do not advance.
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }

    // Must stay above the engine: members are built in this order and destroyed in reverse, so the
    // fresh state is there for the engine's whole life.
    FreshState fresh;
    Engine engine;
};

// ---------------------------------------------------------------- timed activation

template <class T>
class TimedActivation : public SceneBehaviours {};
using TimedKinds = ::testing::Types<waitdor, waiter>;
// Runs every TYPED_TEST below once for waitdor and once for waiter, so both must keep the same
// fields: obj, active and wait. Since the base class depends on the type, its members need the
// this-> prefix.
TYPED_TEST_SUITE(TimedActivation, TimedKinds);

TYPED_TEST(TimedActivation, ZeroWaitActsTheFrameAfterCreationNotWithinIt) {
    SceneObject& target = this->object("target");
    OnUpdate& host = this->template make<OnUpdate>("host");
    // The timed behaviour has to be born in the middle of a frame. Created between frames, it
    // could not show whether a zero wait still acts within the frame of its creation.
    host.hook = [&] {
        this->template make<TypeParam>("timed", [&](TypeParam& t) {
            t.obj = &target;
            t.active = false;
            t.wait = 0;
        });
    };
    this->engine.frame(kFrame);  // created in this frame's update
    EXPECT_TRUE(target.activeSelf());
    this->engine.frame(kFrame);
    EXPECT_FALSE(target.activeSelf());
}

TYPED_TEST(TimedActivation, ActivatesAfterTheWaitInGameTime) {
    SceneObject& target = this->object("target", false);
    this->template make<TypeParam>("timed", [&](TypeParam& t) {
        t.obj = &target;
        t.active = true;
        t.wait = 0.5f;
    });
    this->frames(29);  // 0.483 s
    EXPECT_FALSE(target.activeSelf());
    // Frame 31 is at about 0.517 s, past the 0.5 s wait, with frame 30 left out because it sits
    // right on the limit.
    this->frames(2);
    EXPECT_TRUE(target.activeSelf());
}

TYPED_TEST(TimedActivation, LeavingTheHierarchyBeforeTheWaitCancelsForGood) {
    SceneObject& target = this->object("target");
    TypeParam& t = this->template make<TypeParam>("timed", [&](TypeParam& t) {
        t.obj = &target;
        t.active = false;
        t.wait = 0.2f;
    });
    this->frames(3);
    // Switched off after about 0.05 s of a 0.2 s wait, so the routine is stopped while still
    // pending.
    t.object().setActive(false);
    this->frames(3);
    t.object().setActive(true);  // no second creation, so no second routine
    // A full second, five times the wait: the target stays shown because switching the object on
    // again does not resume the routine.
    this->frames(60);
    EXPECT_TRUE(target.activeSelf());
}

TEST_F(SceneBehaviours, TimedActivationWaitsOutAStoppedClock) {
    SceneObject& target = object("target", false);
    // Creating the box stops the clock, so the wait of the behaviour made next does not begin to
    // run out.
    errorBox_scr& box = make<errorBox_scr>("box");
    make<waitdor>("timed", [&](waitdor& t) {
        t.obj = &target;
        t.active = true;
        t.wait = 0.1f;
    });
    frames(60);
    EXPECT_FALSE(target.activeSelf());
    box.IgnoreButton();
    // Eight frames are about 0.133 s, enough for the whole 0.1 s wait once the clock runs again.
    frames(8);
    EXPECT_TRUE(target.activeSelf());
}

// ---------------------------------------------------------------- permanent activation

TEST_F(SceneBehaviours, SetActiveHoldsItsStateEveryFrame) {
    SceneObject& target = object("target");
    make<SetActive>("holder", [&](SetActive& s) {
        s.Target = &target;
        s.State = false;
    });
    EXPECT_TRUE(target.activeSelf());  // only from the first frame on
    engine.frame(kFrame);
    EXPECT_FALSE(target.activeSelf());
    target.setActive(true);
    engine.frame(kFrame);
    EXPECT_FALSE(target.activeSelf());
}

TEST_F(SceneBehaviours, SetActiveDefaultsToShowing) {
    SceneObject& target = object("target", false);
    // State is left unset on purpose, so the test depends on its default being true.
    make<SetActive>("holder", [&](SetActive& s) { s.Target = &target; });
    engine.frame(kFrame);
    EXPECT_TRUE(target.activeSelf());
}

TEST_F(SceneBehaviours, ActiventHidesBeforeTheFirstFrameNotAtCreation) {
    SceneObject& target = object("target");
    make<activent>("hider", [&](activent& a) { a.a = &target; });
    EXPECT_TRUE(target.activeSelf());
    engine.frame(kFrame);
    EXPECT_FALSE(target.activeSelf());
}

// ---------------------------------------------------------------- store writers

TEST_F(SceneBehaviours, SetPlayerPrefsWritesOnlyWhenAsked) {
    SetPlayerPrefs& w = make<SetPlayerPrefs>("writer", [](SetPlayerPrefs& w) {
        w.name = "Ability";
        w.value = 2;
    });
    // Passing frames must not write anything; only the explicit SetInt call does.
    frames(3);
    EXPECT_EQ(prefs().getInt("Ability"), 0);
    w.SetInt();
    EXPECT_EQ(prefs().getInt("Ability"), 2);
}

TEST_F(SceneBehaviours, SetPlayerPrefsFloatWritesBeforeTheFirstFrame) {
    make<SetPlayerPrefsFloat>("writer", [](SetPlayerPrefsFloat& w) {
        w.name = "delay_addon";
        w.value = 0.25f;
    });
    // An absent key reads as zero, so this shows that creation alone has not written the value
    // yet.
    EXPECT_EQ(prefs().getFloat("delay_addon"), 0.0f);
    engine.frame(kFrame);
    EXPECT_EQ(prefs().getFloat("delay_addon"), 0.25f);
}

TEST_F(SceneBehaviours, ProgressSetNeverLowersTheLevel) {
    struct Case {
        // When false, the key is left absent instead of being stored as zero, which is the state
        // of a new player.
        bool stored;
        int before, progress, after;
    };
    // The result is the larger of the stored level and Progress: 7 with 5 stays 7, 3 with 5
    // becomes 5. An absent level counts as 0, so 5 is stored.
    const Case cases[] = {{true, 7, 5, 7}, {false, 0, 5, 5}, {true, 5, 5, 5}, {true, 3, 5, 5}, {true, 2, 0, 2}};
    for (const Case& c : cases) {
        prefs().deleteAll();
        if (c.stored) prefs().set(keys::kPlayerLevel, c.before);
        // No frame follows, so the level has to be written as the behaviour is created.
        make<progress_set>("progress", [&](progress_set& p) { p.Progress = c.progress; });
        EXPECT_EQ(prefs().get(keys::kPlayerLevel), c.after) << "stored " << c.before << ", progress " << c.progress;
    }
}

// ---------------------------------------------------------------- time scale

TEST_F(SceneBehaviours, TimestepSetsTheScaleAtCreationAndTheLastCreatedWins) {
    make<timestep>("slow", [](timestep& t) { t.TimeStep = 0.5f; });
    EXPECT_EQ(engine.time().timeScale, 0.5f);
    make<timestep>("fast", [](timestep& t) { t.TimeStep = 2; });
    EXPECT_EQ(engine.time().timeScale, 2.0f);
    // A timestep with nothing configured sets normal speed, which also undoes the 2 left by the
    // one before.
    make<timestep>("default");
    EXPECT_EQ(engine.time().timeScale, 1.0f);
}

TEST_F(SceneBehaviours, TimestepRefusesANegativeScale) {
    make<timestep>("backwards", [](timestep& t) { t.TimeStep = -1; });
    // A negative scale ends as a stopped clock, and the refusal leaves a line in the log.
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_FALSE(Log::lines().empty());
}

TEST_F(SceneBehaviours, TimerRestoresSpeedAndHidesItsObjectTwice) {
    // Stops the clock first, so the 1 below can only come from the timer.
    engine.time().timeScale = 0;
    SceneObject& panel = object("panel");
    timer& t = make<timer>("timer", [&](timer& t) { t.self = &panel; });
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    // First hiding, at creation. The second comes as the timer starts, which is why the panel is
    // shown again in between.
    EXPECT_FALSE(panel.activeSelf());
    panel.setActive(true);  // shown again between creation and the first frame
    engine.frame(kFrame);
    EXPECT_TRUE(t.started());
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(SceneBehaviours, TwoErrorBoxesAndTheFirstIgnoreRestartsTheClock) {
    errorBox_scr& first = make<errorBox_scr>("box1");
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    engine.time().timeScale = 1;  // something in between runs the clock again
    make<errorBox_scr>("box2");
    EXPECT_EQ(engine.time().timeScale, 0.0f);

    frames(10);
    const double frozen = engine.time().time;
    // Ten frames have run and the clock still reads exactly zero, since both boxes were made
    // before any time passed.
    EXPECT_EQ(frozen, 0.0);

    // The boxes are not counted: ignoring one sets the scale to 1 while the other is still open.
    // Only the ignored box is removed.
    first.IgnoreButton();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    frames(10);
    EXPECT_GT(engine.time().time, frozen);
    EXPECT_EQ(engine.find("box1"), nullptr);
    EXPECT_NE(engine.find("box2"), nullptr);
}

TEST_F(SceneBehaviours, ErrorBoxDeleteClosesTheApplication) {
    errorBox_scr& box = make<errorBox_scr>("box");
    EXPECT_FALSE(engine.quitRequested());
    // The button only raises a request on the engine, which lets the test go on and read it.
    box.DeleteButton();
    EXPECT_TRUE(engine.quitRequested());
}

// ---------------------------------------------------------------- notifications

TEST_F(SceneBehaviours, NotificationSetsTheFirstActiveTextDepthFirst) {
    // root (no text) -> hidden (text, inactive) -> ... ; shown -> inner (text) ; last (text)
    Template popup = [](Engine& e) -> SceneObject& {
        SceneObject& root = e.create("popup");
        // An offset that is not zero, so the position check below can tell whether the copy keeps
        // it.
        root.setLocalPosition({0, 40, 0});
        SceneObject& hidden = e.create("hidden", &root);
        hidden.add<Text>().text = "hidden";
        hidden.setActive(false);
        SceneObject& shown = e.create("shown", &root);
        SceneObject& inner = e.create("inner", &shown);
        inner.add<Text>().text = "inner";
        SceneObject& last = e.create("last", &root);
        last.add<Text>().text = "last";
        return root;
    };
    Notification_script& n = make<Notification_script>("notices", [&](Notification_script& n) {
        n.NotificationObject = popup;
    });
    // Moved after creation, so a copy has to take its parent's position when the notification is
    // shown: 100 from here plus 40 from the template.
    n.object().setLocalPosition({100, 0, 0});

    n.Notification("Achievment got!");
    // A second call must add a copy and leave the first one's text as it was.
    n.Notification("second");
    ASSERT_EQ(n.object().children().size(), 2u);
    for (SceneObject* copy : n.object().children()) {
        EXPECT_EQ(copy->position(), Vec3(100, 40, 0));  // the template's own placement, under us
        EXPECT_EQ(copy->children()[0]->get<Text>()->text, "hidden");
        EXPECT_EQ(copy->children()[2]->get<Text>()->text, "last");
    }
    // The path leads through "shown" at index 1 to "inner". The search skips the inactive "hidden"
    // and goes down into "shown" before it would reach "last".
    EXPECT_EQ(n.object().children()[0]->children()[1]->children()[0]->get<Text>()->text, "Achievment got!");
    EXPECT_EQ(n.object().children()[1]->children()[1]->children()[0]->get<Text>()->text, "second");
}

TEST_F(SceneBehaviours, NotificationPrefersATextOnTheCopyItself) {
    Notification_script& n = make<Notification_script>("notices", [](Notification_script& n) {
        n.NotificationObject = [](Engine& e) -> SceneObject& {
            SceneObject& root = e.create("popup");
            root.add<Text>();
            e.create("child", &root).add<Text>().text = "child";
            return root;
        };
    });
    n.Notification("hello");
    // at() throws if no copy was made, where an index would read past the end.
    SceneObject* copy = n.object().children().at(0);
    EXPECT_EQ(copy->get<Text>()->text, "hello");
    EXPECT_EQ(copy->children()[0]->get<Text>()->text, "child");
}

// ---------------------------------------------------------------- backgrounds

class Parallax : public SceneBehaviours {
protected:
    // A strip at x = 5 whose end marker sits `endOffset` to its right; the start marker at x = 0.
    PARALLAXBACKGROUND_& strip(float speed, float endOffset) {
        // The end marker is a child of the strip and moves with it, so its x is the strip's x plus
        // endOffset. The start marker stands apart. The strip's z of 3 makes it visible that a
        // jump also sets z to 0.
        SceneObject& start = engine.create("start");
        SceneObject& bg = engine.create("bg");
        bg.setPosition({5, 1.5f, 3});
        // A kinematic body moves by its velocity alone, without gravity, so the strip keeps its
        // height.
        bg.add<Body>().type = BodyType::Kinematic;
        SceneObject& end = engine.create("end", &bg);
        end.setLocalPosition({endOffset, 0, 0});
        return make<PARALLAXBACKGROUND_>(bg, [&](PARALLAXBACKGROUND_& p) {
            p.StartTransform = &start;
            p.EndTransform = &end;
            p.speed = speed;
        });
    }
};

TEST_F(Parallax, ZeroSpeedNeverMovesWhileTheEndMarkerIsRightOfTheStart) {
    PARALLAXBACKGROUND_& p = strip(0, 3);
    // The end marker lies at 5 + 3 = 8, right of the start at 0, so the jump condition is not met
    // in any of the frames.
    frames(120, 0.02f);
    EXPECT_EQ(p.object().position(), Vec3(5, 1.5f, 3));
    EXPECT_EQ(p.object().get<Body>()->velocity(), Vec2(0, 0));
}

TEST_F(Parallax, ZeroSpeedJumpsBackWhenTheEndMarkerAlreadyLiesAtOrLeftOfTheStart) {
    // The strip is at x = 5, so the marker lies at 0 for -5 and at -2 for -7. Being level with the
    // start already counts as reached.
    for (float offset : {-5.0f, -7.0f}) {  // end exactly at the start marker, then left of it
        PARALLAXBACKGROUND_& p = strip(0, offset);
        frames(1, 0.02f);
        // A jump takes x from the start marker, keeps the strip's own height and sets z to 0.
        EXPECT_EQ(p.object().position(), Vec3(0, 1.5f, 0)) << offset;
    }
}

TEST_F(Parallax, SlidesLeftAndJumpsBackToTheStartXTakenBeforeTheFirstFrame) {
    PARALLAXBACKGROUND_& p = strip(2, 3);
    frames(1, 0.02f);
    EXPECT_EQ(p.StartX, 0.0f);
    EXPECT_EQ(p.object().get<Body>()->velocity(), Vec2(-2, 0));
    // StartX was copied before the first frame. If the marker were read again, the jump below
    // would wait for -10 and end there.
    engine.find("start")->setPosition({-10, 0, 0});  // later moves of the marker do not count

    p.object().setPosition({-2.9f, 1.5f, 3});  // end marker at 0.1: not yet
    frames(1, 0.02f);
    EXPECT_EQ(p.object().position().x, -2.9f);
    p.object().setPosition({-3.0f, 1.5f, 3});  // end marker at 0: jump
    frames(1, 0.02f);
    EXPECT_EQ(p.object().position(), Vec3(0, 1.5f, 0));
}

TEST_F(SceneBehaviours, ScrollingGrowsTheUvOffsetByTheFrameTime) {
    SceneObject& ui = engine.create("bg");
    RawImage& img = ui.add<RawImage>();
    img.uvRect = {0.25f, 0.5f, 2, 3};
    make<Scrolling>("scroller", [&](Scrolling& s) {
        s._img = &img;
        s._x = 0.3f;
        s._y = -0.6f;
    });
    frames(60);
    // Sixty frames make one second, so the offset has grown by one whole _x. Growth adds to the
    // authored 0.25, and the size of the rectangle is untouched.
    EXPECT_NEAR(img.uvRect.x, 0.25f + 0.3f, 1e-4);
    EXPECT_NEAR(img.uvRect.y, 0.5f - 0.6f, 1e-4);
    EXPECT_EQ(img.uvRect.w, 2.0f);
    EXPECT_EQ(img.uvRect.h, 3.0f);

    engine.time().timeScale = 0.5f;  // game time: half as far
    frames(60);
    // The second run adds half a second of game time: 0.3 + 0.15 = 0.45 in x, and 0.6 + 0.3 = 0.9
    // downward in y.
    EXPECT_NEAR(img.uvRect.x, 0.25f + 0.45f, 1e-4);
    EXPECT_NEAR(img.uvRect.y, 0.5f - 0.9f, 1e-4);
}

// ---------------------------------------------------------------- rotator

TEST_F(SceneBehaviours, RotatorCopiesEachDrawTheirOwnSpeed) {
    // A fixed seed makes the draws repeat from run to run, so the count of distinct values below
    // cannot fail by chance.
    engine.random().reseed(7);
    Template spinner = [](Engine& e) -> SceneObject& {
        SceneObject& o = e.create("spinner");
        o.add<rotator>();
        return o;
    };
    std::set<int> seen;
    // 4000 draws over 200 possible values give each about twenty chances to appear.
    for (int i = 0; i < 4000; ++i) {
        SceneObject& copy = engine.instantiate(spinner, {0, 0, 0});
        // Read without a frame, so the speed must be drawn while the copy is being created.
        const float r = copy.get<rotator>()->rotater;
        ASSERT_EQ(r, static_cast<float>(static_cast<int>(r))) << "whole numbers only";
        ASSERT_GE(r, -100.0f);
        ASSERT_LE(r, 99.0f);
        seen.insert(static_cast<int>(r));
        engine.destroy(copy);
    }
    EXPECT_EQ(seen.size(), 200u);  // every value from -100 to 99 turns up
}

TEST_F(SceneBehaviours, ManualRotatorKeepsItsSpeed) {
    rotator& r = make<rotator>("spinner", [](rotator& r) {
        r.Manual = true;
        r.rotater = 100;
    });
    // With Manual set, the configured speed survives creation; otherwise a random one would
    // replace it.
    EXPECT_EQ(r.rotater, 100.0f);
}

TEST_F(SceneBehaviours, RotatorTurnsTheTransformOrSpinsTheBody) {
    rotator& byTransform = make<rotator>("a", [](rotator& r) {
        r.Manual = true;
        r.TransformMethod = true;
        r.rotater = 30;
    });
    SceneObject& b = engine.create("b");
    Body& body = b.add<Body>();
    rotator& byBody = make<rotator>(b, [](rotator& r) {
        r.Manual = true;
        r.rotater = -45;
    });
    frames(5, 0.02f);  // five physics steps
    // Five steps give 15 degrees, so each physics step turns the object by 3, a tenth of rotater.
    // Treating 30 as degrees per second would give only 3 over this 0.1 s.
    EXPECT_NEAR(byTransform.object().localRotation(), 15.0f, 1e-4);
    // For a body the speed is handed over unscaled as angular velocity, sign included.
    EXPECT_EQ(body.angularVelocity(), -45.0f);
    EXPECT_EQ(byBody.object().localRotation(), 0.0f);
}

// ---------------------------------------------------------------- camera to image

TEST_F(SceneBehaviours, RenderParticlesEffectFeedsTheCameraIntoTheImage) {
    SceneObject& ui = engine.create("view");
    RawImage& img = ui.add<RawImage>();
    SceneObject& cam = engine.create("particles camera");
    Camera& camera = cam.add<Camera>();
    RenderParticlesEffect& r = make<RenderParticlesEffect>(cam, [&](RenderParticlesEffect& r) {
        r.targetImage = &img;
    });
    // Stops the test if no texture was made, because the lines below read through it. No frame has
    // run, so the texture has to exist from creation.
    ASSERT_TRUE(r.renderTexture);
    EXPECT_EQ(r.renderTexture->width(), 256);
    EXPECT_EQ(r.renderTexture->height(), 256);
    EXPECT_EQ(r.renderTexture->depthBits(), 32);
    EXPECT_TRUE(r.renderTexture->isRenderTarget());
    // Camera and image hold the same texture: what the one draws, the other shows. With no camera
    // given, the one on the behaviour's own object is used.
    EXPECT_EQ(camera.target, r.renderTexture);
    EXPECT_EQ(img.texture, r.renderTexture);
}

TEST_F(SceneBehaviours, RenderParticlesEffectUsesTheGivenCameraAndResolution) {
    SceneObject& ui = engine.create("view");
    RawImage& img = ui.add<RawImage>();
    // This camera sits on the behaviour's own object and would be taken by default, so it shows
    // that the given one has precedence.
    Camera& own = ui.add<Camera>();
    SceneObject& other = engine.create("other camera");
    Camera& given = other.add<Camera>();
    RenderParticlesEffect& r = make<RenderParticlesEffect>(ui, [&](RenderParticlesEffect& r) {
        r.particlesCamera = &given;
        r.imageResolution = {640, 360};
        r.targetImage = &img;
    });
    EXPECT_EQ(r.renderTexture->width(), 640);
    EXPECT_EQ(r.renderTexture->height(), 360);
    EXPECT_EQ(given.target, r.renderTexture);
    // The camera that was passed over must keep drawing to where it did before.
    EXPECT_EQ(own.target, nullptr);
}

}  // namespace
}  // namespace af
