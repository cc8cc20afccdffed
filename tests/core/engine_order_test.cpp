// The engine's order of calls, seen through a behaviour that records every callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace af {
namespace {

// Entries in the order they happened, callbacks as "id:what". Recorders and the tests' local
// classes share it; SetUp and take() empty it.
std::vector<std::string> gEvents;

// Writes its callbacks to gEvents. The public wait fields select the routines that start()
// launches, so they must be set before the object's first start pass.
class Recorder : public Behaviour {
public:
    std::string id;
    bool waitZero = false, waitNextFrame = false;
    // Negative means no wait; 0 is a real wait of zero seconds.
    float waitFor = -1;

    void awake() override { rec("awake"); }
    void onEnable() override { rec("enable"); }
    void onDisable() override { rec("disable"); }
    void start() override {
        rec("start");
        if (waitZero) startRoutine(waitRoutine(0));
        if (waitFor >= 0) startRoutine(waitRoutine(waitFor));
        if (waitNextFrame) startRoutine(everyFrame());
    }
    void fixedUpdate() override { rec("fixed"); }
    void update() override { rec("update"); }
    void lateUpdate() override { rec("late"); }
    void onDestroy() override { rec("destroy"); }

    Routine waitRoutine(float s) {
        rec("wait-begin");
        co_await waitSeconds(s);
        rec("wait-end");
    }
    // Does not end by itself; it goes when its object is deactivated or destroyed. The wait comes
    // first, so the first tick falls in the frame after start.
    Routine everyFrame() {
        for (;;) {
            co_await nextFrame();
            rec("tick");
        }
    }
    void rec(const char* what) { gEvents.push_back(id + ":" + what); }
};

// Records only its own updates; used where the full trace is noise.
class Ticker : public Behaviour {
public:
    int updates = 0, fixeds = 0;
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixeds; }
};

class EngineOrder : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents.clear();
        Log::setEcho(false);
        Log::clear();
    }
    void TearDown() override { Log::setEcho(true); }

    // Built in a scope so that the id is set before awake runs.
    Recorder& make(const std::string& id, SceneObject* parent = nullptr) {
        Recorder* r = nullptr;
        engine.build([&] {
            r = &engine.create(id, parent).add<Recorder>();
            r->id = id;
        });
        return *r;
    }
    // Events since the last call, so each step of a scenario is checked on its own.
    std::vector<std::string> take() {
        auto out = gEvents;
        gEvents.clear();
        return out;
    }
    // Erases from its own copy of the vector. The text is matched anywhere in an event, so an id
    // that contains it would be dropped as well.
    static std::vector<std::string> without(std::vector<std::string> v, const std::string& what) {
        std::erase_if(v, [&](const std::string& e) { return e.find(what) != std::string::npos; });
        return v;
    }

    Engine engine;
    static constexpr float kFrame = 1.0f / 60;
};

using Events = std::vector<std::string>;

TEST_F(EngineOrder, SceneObjectsAllAwakeBeforeAnyEnableAndStartBeforeFirstFixedStep) {
    // make() opens a build scope for each object, but during a scene load enabling waits for the
    // whole scene, so both awakes come before either enable.
    engine.registerScene("s", 0, [&](Engine&) {
        make("a");
        make("b");
    });
    ASSERT_TRUE(engine.loadScene("s"));
    EXPECT_EQ(take(), (Events{"a:awake", "b:awake", "a:enable", "b:enable"}));
    // 0.02 s is exactly one fixed step, so each callback shows once and start can be seen to come
    // before the first fixedUpdate.
    engine.frame(0.02f);
    EXPECT_EQ(take(), (Events{"a:start", "b:start", "a:fixed", "b:fixed", "a:update", "b:update", "a:late",
                              "b:late"}));
}

TEST_F(EngineOrder, TemplateInstanceWakesAtOnceAndStartsAtTheNextStartPass) {
    // A template is a function that builds a tree of objects and returns its root, which
    // instantiate() then places.
    Template t = [&](Engine&) -> SceneObject& {
        auto& r = make("t");
        make("child", &r.object());
        return r.object();
    };
    // Instantiates once, in its first update. The two markers around the call show what happens
    // inside it.
    class Spawner : public Behaviour {
    public:
        Template* tmpl = nullptr;
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            gEvents.push_back("spawn");
            engine().instantiate(*tmpl, {1, 2, 0});
            gEvents.push_back("spawned");
        }
    };
    auto& sp = engine.create("spawner").add<Spawner>();
    sp.tmpl = &t;
    engine.frame(kFrame);
    // The instance wakes within the call, yet has no update or late entry in this frame, because
    // it has not started.
    EXPECT_EQ(take(), (Events{"spawn", "t:awake", "child:awake", "t:enable", "child:enable", "spawned"}));
    engine.frame(kFrame);
    auto next = take();
    // Asserted, not just expected, because the lines below index into the vector.
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(next[0], "t:start");
    EXPECT_EQ(next[1], "child:start");
}

TEST_F(EngineOrder, InstanceIsPlacedAtThePositionUnderTheParent) {
    auto& parent = engine.create("parent");
    parent.setPosition({10, 0, 0});
    Template t = [](Engine& e) -> SceneObject& { return e.create("thing"); };
    // The position is in world space: under a parent at x = 10, world x 12 becomes local x 2.
    auto& thing = engine.instantiate(t, {12, 3, -21}, 0, &parent);
    EXPECT_EQ(thing.parent(), &parent);
    EXPECT_EQ(thing.position(), (Vec3{12, 3, -21}));
    EXPECT_EQ(thing.localPosition(), (Vec3{2, 3, -21}));
}

TEST_F(EngineOrder, DeactivationEndsRoutinesAtOnceAndReactivationDoesNotRevive) {
    auto& r = make("a");
    r.waitNextFrame = true;
    engine.frame(kFrame);  // start, routine begins
    engine.frame(kFrame);
    // With the update and late entries filtered out, the tick must be the last event of these two
    // frames.
    EXPECT_EQ(without(without(take(), "update"), "late").back(), "a:tick");
    r.object().setActive(false);
    EXPECT_EQ(take(), (Events{"a:disable"}));
    engine.frame(kFrame);
    EXPECT_TRUE(take().empty());
    r.object().setActive(true);
    engine.frame(kFrame);
    // There is no second start, as a behaviour starts once, and no tick, as the routine ended with
    // the deactivation.
    EXPECT_EQ(without(take(), "fixed"), (Events{"a:enable", "a:update", "a:late"}));
}

TEST_F(EngineOrder, DeactivatingAParentStopsItsChildrenAndWakesLateComers) {
    auto& parent = make("p");
    parent.object().setActive(false);
    // Discards the parent's own events up to here, so that the next check sees only what adding
    // the child causes.
    take();
    auto& child = make("c", &parent.object());
    EXPECT_FALSE(child.object().activeInHierarchy());
    EXPECT_TRUE(take().empty()) << "an inactive object is not woken";
    parent.object().setActive(true);
    // The parent had woken before and is only enabled again. The child, made under an inactive
    // parent, gets its awake now, right before its enable.
    EXPECT_EQ(take(), (Events{"p:enable", "c:awake", "c:enable"}));
}

TEST_F(EngineOrder, DestructionTakesEffectAtTheEndOfTheFrame) {
    auto& victim = make("v");
    // Handles can still be asked alive() after the frame, when the victim is gone and a plain
    // reference to it could not be used.
    Ref<Recorder> handle(victim);
    Ref<SceneObject> objectHandle(victim.object());
    class Killer : public Behaviour {
    public:
        Ref<SceneObject> target;
        bool seenAliveAfterDestroy = false;
        void update() override {
            if (!target) return;
            engine().destroy(*target);
            // destroy() has returned by now, yet the object must still be alive until the end of
            // the frame.
            seenAliveAfterDestroy = target.alive();
        }
    };
    auto& k = engine.create("killer").add<Killer>();
    k.target = objectHandle;
    engine.frame(kFrame);
    EXPECT_TRUE(k.seenAliveAfterDestroy);
    EXPECT_FALSE(handle.alive());
    EXPECT_FALSE(objectHandle.alive());
    auto events = take();
    EXPECT_EQ(events.back(), "v:destroy");
    EXPECT_EQ(events[events.size() - 2], "v:disable");
    EXPECT_EQ(engine.find("v"), nullptr);
}

TEST_F(EngineOrder, DestroyedObjectGetsNoFurtherUpdatesInItsFrame) {
    class KillNext : public Behaviour {
    public:
        Ref<SceneObject> target;
        void update() override {
            // b exists until the frame ends, so it is the dispatch that has to pass over it from
            // here on.
            if (target) engine().destroy(*target);
        }
    };
    // the killer is created first, so it updates before its victim
    auto& killer = engine.create("killer").add<KillNext>();
    auto& b = make("b");
    killer.target = Ref<SceneObject>(b.object());
    engine.frame(kFrame);
    auto events = take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "b:update"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "b:late"), 0);
    EXPECT_EQ(events.back(), "b:destroy");
}

// A wait of some game seconds, run with frames of frameDt real seconds that timeScale turns into
// game time.
struct WaitCase {
    const char* name;
    float timeScale;
    float seconds;
    float frameDt;
    int framesUntilResume;  // after the frame that began the wait; -1: never within 600
};

class RoutineWaits : public EngineOrder, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaits, ResumeWhenTheGameClockHasReachedTheWait) {
    const WaitCase& c = GetParam();
    engine.time().timeScale = c.timeScale;
    auto& r = make("a");
    r.waitFor = c.seconds;
    // Drops awake and enable, so that start is the first event of the next frame.
    take();
    engine.frame(c.frameDt);  // the start pass begins the wait at game time 0
    ASSERT_EQ(take().front(), "a:start");
    int frames = 0;
    bool resumed = false;
    while (frames < 600 && !resumed) {
        engine.frame(c.frameDt);
        ++frames;
        for (auto& e : take())
            if (e == "a:wait-end") resumed = true;
    }
    EXPECT_EQ(resumed ? frames : -1, c.framesUntilResume);
}

// The frame that begins the wait already moves the clock. One second at 0.1 s a frame takes 10
// frames in all, so 9 after the first; at half speed it takes 20, so 19. In slow motion a frame is
// worth 0.01 s, and 0.2 / 0.01 is again 20. A zero wait needs no clock movement and ends in the
// next frame even at scale 0.
INSTANTIATE_TEST_SUITE_P(
    Table, RoutineWaits,
    ::testing::Values(WaitCase{"zero_next_frame", 1, 0, 0.1f, 1},
                      WaitCase{"zero_even_when_frozen", 0, 0, 0.1f, 1},
                      WaitCase{"one_second", 1, 1, 0.1f, 9},
                      WaitCase{"stretched_by_half_speed", 0.5f, 1, 0.1f, 19},
                      WaitCase{"slow_motion", 0.1f, 0.2f, 0.1f, 19},
                      WaitCase{"stopped_by_scale_zero", 0, 0.5f, 0.1f, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineOrder, NextFrameWaitsRunAtTimeScaleZero) {
    engine.time().timeScale = 0;
    auto& r = make("a");
    r.waitNextFrame = true;
    engine.frame(kFrame);
    take();
    // A next-frame wait counts frames, not game time, so three frames give three ticks.
    for (int i = 0; i < 3; ++i) engine.frame(kFrame);
    auto events = take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "a:tick"), 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "a:fixed"), 0) << "no fixed step at time scale 0";
}

struct StepCase {
    const char* name;
    float timeScale;
    float frameDt;
    int frames;
    int fixedSteps;
};
class FixedSteps : public EngineOrder, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedSteps, FollowTheScaledClock) {
    const StepCase& c = GetParam();
    auto& t = engine.create("t").add<Ticker>();
    engine.time().timeScale = c.timeScale;
    for (int i = 0; i < c.frames; ++i) engine.frame(c.frameDt);
    EXPECT_EQ(t.fixeds, c.fixedSteps);
    EXPECT_EQ(t.updates, c.frames);
}

// A fixed step is 0.02 s of game time, so a 0.1 s frame holds 5. A 2 s frame counts as a third of
// a second: 0.333 / 0.02 = 16.7, which gives 16 whole steps. At sixty fps a frame is shorter than
// a step, so unused time has to carry over for one second to reach 50 steps.
INSTANTIATE_TEST_SUITE_P(Table, FixedSteps,
                         ::testing::Values(StepCase{"one_per_50hz_frame", 1, 0.02f, 10, 10},
                                           StepCase{"several_in_a_long_frame", 1, 0.1f, 1, 5},
                                           StepCase{"long_frame_capped_at_a_third", 1, 2.0f, 1, 16},
                                           StepCase{"none_at_scale_zero", 0, 0.1f, 10, 0},
                                           StepCase{"five_times_faster", 5, 0.02f, 2, 10},
                                           StepCase{"sixty_fps", 1, 1.0f / 60, 60, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineOrder, LoadAtOnceTakesEffectAfterTheOperationThatAskedAndAfterLateUpdate) {
    engine.registerScene("first", 0, [&](Engine&) {
        class Loader : public Behaviour {
        public:
            void update() override {
                // Asked for just once, since the loader goes away with its scene at the end of
                // this frame.
                engine().loadScene("second");
                gEvents.push_back("asked");
            }
            void lateUpdate() override { gEvents.push_back("late-in-first"); }
        };
        engine.create("loader").add<Loader>();
    });
    engine.registerScene("second", 1, [&](Engine&) { make("s2"); });
    // Outside a frame a load is carried out before the call returns; inside one, as in Loader, it
    // waits until after lateUpdate.
    engine.loadScene("first");
    take();
    engine.frame(kFrame);
    EXPECT_EQ(take(), (Events{"asked", "late-in-first", "s2:awake", "s2:enable"}));
    EXPECT_EQ(engine.activeScene(), "second");
    EXPECT_EQ(engine.find("loader"), nullptr);
}

TEST_F(EngineOrder, KeptAliveObjectSurvivesALoadAndOthersGo) {
    engine.registerScene("a", 0, [&](Engine&) { make("plain"); });
    engine.registerScene("b", 1, [](Engine&) {});
    engine.loadScene("a");
    auto& kept = make("kept");
    make("child", &kept.object());
    // Called for the parent alone; the child survives with it.
    engine.keepAlive(kept.object());
    Ref<SceneObject> plain(engine.find("plain"));
    engine.loadScene("b");
    EXPECT_FALSE(plain.alive());
    EXPECT_NE(engine.find("kept"), nullptr);
    EXPECT_NE(engine.find("child"), nullptr);
}

TEST_F(EngineOrder, UnknownSceneIsRefusedWithALogLineAndTheCurrentOneStays) {
    engine.registerScene("home", 3, [&](Engine&) { make("h"); });
    engine.loadScene("home");
    // Three ways to ask for a scene that is not registered: by name, by number and async, where
    // the refusal is a null operation. Each should leave a log line, hence the 3 below.
    EXPECT_FALSE(engine.loadScene("nowhere"));
    EXPECT_FALSE(engine.loadScene(99));
    EXPECT_EQ(engine.loadSceneAsync("nowhere"), nullptr);
    // Run to show that no refused load was left queued for the end of a frame.
    engine.frame(kFrame);
    EXPECT_EQ(engine.activeScene(), "home");
    EXPECT_NE(engine.find("h"), nullptr);
    ASSERT_GE(Log::lines().size(), 3u);
    EXPECT_NE(Log::lines()[0].find("nowhere"), std::string::npos);
}

TEST_F(EngineOrder, AsyncLoadCompletesInALaterFrameAndWakesItsWaiter) {
    engine.registerScene("a", 0, [](Engine&) {});
    engine.registerScene("b", 7, [&](Engine&) { gEvents.push_back("b built"); });
    engine.loadScene("a");
    // Starts a load from a routine and keeps the operation in a local, which lives on across the
    // wait.
    class Waiter : public Behaviour {
    public:
        void start() override { startRoutine(run()); }
        Routine run() {
            auto op = engine().loadSceneAsync(7);
            gEvents.push_back("requested");
            co_await waitFor{op};
            gEvents.push_back("loaded");  // only a kept-alive owner lives to see this
        }
    };
    auto& w = engine.create("w");
    w.add<Waiter>();
    // Without this, w would be destroyed with scene a and its routine would end before it could
    // log "loaded".
    engine.keepAlive(w);
    engine.frame(kFrame);
    EXPECT_EQ(take(), (Events{"requested"})) << "not in the frame that asked";
    engine.frame(kFrame);
    // The build takes a frame of its own: the request came in the one before, and the waiter
    // resumes in the one after.
    EXPECT_EQ(take(), (Events{"b built"}));
    EXPECT_EQ(engine.activeScene(), "b");
    engine.frame(kFrame);
    EXPECT_EQ(take(), (Events{"loaded"}));
}

TEST_F(EngineOrder, RepeatedInvocationRunsOnGameTimeAndEndsWithItsObject) {
    class Pinger : public Behaviour {
    public:
        int calls = 0;
        // First call after 1 s, then one every 0.5 s of game time.
        void start() override { invokeRepeating("ping", 1, 0.5f, [this] { ++calls; }); }
    };
    auto& o = engine.create("p");
    auto& p = o.add<Pinger>();
    // 2.12 s is clear of both the call at 2 s and the next at 2.5 s, so rounding in the summed
    // frame times cannot change the count.
    for (int i = 0; i < 53; ++i) engine.frame(0.04f);  // 2.12 s of game time
    EXPECT_EQ(p.calls, 3);                              // at 1, 1.5, 2
    engine.time().timeScale = 0;
    // Two more real seconds with the game clock stopped must not add a call.
    for (int i = 0; i < 50; ++i) engine.frame(0.04f);
    EXPECT_EQ(p.calls, 3);
    engine.destroy(o);
    engine.frame(0.04f);
    // The repetition counts as a routine, so zero here shows that it was removed along with its
    // object.
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(EngineOrder, SearchesSeeActiveObjectsOrAlsoInactiveOnesButNeverHidden) {
    auto& a = engine.create("a");
    a.setTag("boom");
    a.add<Ticker>();
    auto& b = engine.create("b");
    b.add<Ticker>();
    b.setActive(false);
    auto& c = engine.create("c");
    c.add<Ticker>();
    // Being hidden keeps c out even when inactive objects are asked for, so the second search
    // finds only a and b.
    c.setHidden(true);
    c.setActive(false);
    EXPECT_EQ(engine.findWithTag("boom"), &a);
    std::vector<Ticker*> active, all;
    engine.findAllOfType(active);
    engine.findAllOfType(all, true);
    EXPECT_EQ(active.size(), 1u);
    EXPECT_EQ(all.size(), 2u);
    // Unlike findAllOfType with its flag, the searches by name and by tag here pass over an
    // inactive object.
    EXPECT_EQ(engine.find("b"), nullptr);
    a.setActive(false);
    EXPECT_EQ(engine.findWithTag("boom"), nullptr);
}

TEST_F(EngineOrder, OnlyOverriddenCallbacksAreDispatched) {
    // Ticker overrides two callbacks and gets exactly those two bits. Recorder overrides none of
    // the trigger or collision callbacks tested below, so its mask shares no bit with them.
    EXPECT_EQ(detail::overriddenCallbacks<Ticker>(), unsigned(kUpdate | kFixedUpdate));
    EXPECT_EQ(detail::overriddenCallbacks<Recorder>() & (kTriggerEnter | kTriggerStay | kCollisionEnter), 0u);
}

}  // namespace
}  // namespace af
