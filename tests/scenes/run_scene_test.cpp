// The run scene as a play script meets it: loaded with real physics, animation and UI
// input, driven by pointer events on named objects and by frames.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/animation.h"
#include "platform/render/ui_input.h"
#include "platform/store/store.h"
#include "tests/support/fresh_state.h"
#include "run/spawner.h"
#include "run/run_controller.h"
#include "run/avatar.h"
#include "run/death_beat.h"
#include "run/process_values.h"
#include "scenes/arcs.h"
#include "scenes/run_scene.h"
#include "scenes/run_templates.h"
#include "scenes/scenes.h"
#include "state/keys.h"
#include "state/tags.h"

namespace af {
namespace {

using testing::FreshState;

constexpr float kFrame = 1.0f / 60;

// SetUp loads the first arc, and each test then drives it by queued pointer events, by objects
// spawned at chosen places and by whole frames. Until the first tap the spawner sends nothing and
// the avatar rests at height 0, so many tests never tap: the object they spawn is then the one
// thing that can meet the avatar.
class RunScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Both generators are seeded before the load, so that numbers drawn while the scene is
        // built repeat from run to run as well.
        engine.random().reseed(1);
        engine.visualRandom().reseed(2);
        registerScenes(engine);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can take the
        // loaded scene for granted.
        ASSERT_TRUE(engine.loadScene("arc_TEMP0"));
    }

    void run(float seconds) {
        // Rounded, not truncated: 0.3 s is meant as 18 frames, and a float quotient a hair under
        // 18 would otherwise lose one.
        const int n = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    SceneObject& named(const char* name) {
        SceneObject* o = engine.find(name);
        EXPECT_NE(o, nullptr) << name << " is not an active object";
        // A reference cannot be null, and ASSERT is not allowed in a function that returns a
        // value, so the throw is what ends the test here.
        if (!o) throw std::runtime_error(name);
        return *o;
    }
    // Any object of the loaded scene by name, active or not.
    SceneObject* anyNamed(const std::string& name) {
        for (const auto& o : engine.objects())
            if (!o->destroyed() && o->name() == name) return o.get();
        return nullptr;
    }
    // Only queues the event; nothing reacts until the next frame. The target is given outright, so
    // the position stays empty, and named requires it to be active.
    void pointer(const char* name, bool down) {
        engine.input().queuePointer({down, {}, Ref<SceneObject>(&named(name))});
    }
    // The pointer stays down: no release is queued, which lets a test show that the press alone is
    // enough.
    void press(const char* name) {
        pointer(name, true);
        engine.frame(kFrame);
    }
    // Press and release are both handled within the one frame that follows.
    void click(const char* name) {
        pointer(name, true);
        pointer(name, false);
        engine.frame(kFrame);
    }
    // Looked up on each call, because a reload replaces the object. Once the avatar has died this
    // throws, so check the end of the run through the controller.
    SceneObject& avatar() { return named("Avatar"); }
    // Mind the two uses of "Player": the object with that name carries the controller, while the
    // tag "Player" belongs to the avatar.
    Main& controller() { return *named("Player").get<Main>(); }
    // The scene owns the result. A test that expects the object to disappear wraps it in a Ref,
    // which turns false once the object is destroyed.
    SceneObject& spawn(const Template& t, Vec3 at) { return engine.instantiate(t, at); }

    FreshState fresh;
    Engine engine;
    PhysicsSystem physics{engine};
    AnimationSystem animation{engine};
    UiInput ui{engine};
    // The fixture's own set of templates, so a test can place a bomb or an enemy without waiting
    // for the spawner to choose one.
    RunTemplates templates = makeRunTemplates(runSounds());
};

TEST_F(RunScene, TheObjectsPlayScriptsNameAreThere) {
    EXPECT_EQ(engine.activeScene(), "arc_TEMP0");
    EXPECT_EQ(engine.activeSceneIndex(), 2);
    for (const char* name : {"TapArea", "PauseButton", "ScoreText", "Avatar", "Spawner"})
        EXPECT_NE(engine.find(name), nullptr) << name;
    // Shown later: by the pause and by the end of the run.
    for (const char* name : {"ResumeButton", "GameOver", "RestartButton", "ModuleText"}) {
        // engine.find sees active objects alone, so the hidden ones have to come from anyNamed.
        SceneObject* o = anyNamed(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_FALSE(o->activeInHierarchy()) << name;
    }
    ASSERT_NE(engine.findWithTag("clk"), nullptr);
    EXPECT_EQ(engine.findWithTag("clk")->get<Text>()->text, "TAP TO START");
    EXPECT_EQ(engine.findWithTag("Player"), &avatar());
    EXPECT_NE(engine.findWithTag("upperWall"), nullptr);
    EXPECT_NE(engine.findWithTag("downWall"), nullptr);
}

TEST_F(RunScene, APointerLandsOnTheTapAreaExceptOnThePauseButton) {
    engine.frame(kFrame);
    EXPECT_EQ(ui.hitTest({640, 360}), &named("TapArea"));
    EXPECT_EQ(ui.hitTest({20, 20}), &named("TapArea"));
    const UiRect::Rect r = named("PauseButton").get<UiRect>()->canvasRect();
    // The centre of the button's rectangle. The button lies over the tap area, and must win there
    // or a pause would also flip the avatar.
    EXPECT_EQ(ui.hitTest({r.x + r.w / 2, r.y + r.h / 2}), &named("PauseButton"));
}

TEST_F(RunScene, ThePublishedRunValuesAreInPlaceBeforeTheFirstTap) {
    engine.frame(kFrame);
    Store& s = prefs();
    EXPECT_EQ(s.get(keys::kCurrentArc), "arc_TEMP0");
    // Negative because the objects scroll to the left.
    EXPECT_EQ(s.get(keys::kSpeed), -6.0f);
    EXPECT_GT(s.get(keys::kEnemyHp), 0.0f);
    EXPECT_GT(s.get(keys::kKilledScore), 0.0f);
    EXPECT_GT(s.get(keys::kShotDelay), 0.0f);
    EXPECT_GT(s.get(keys::kShotDamage), 0.0f);
}

TEST_F(RunScene, APressOnTheTapAreaStartsTheRun) {
    // Half a second without a tap must change nothing: no start, and no drift from height 0.
    run(0.5f);
    EXPECT_FALSE(generator::start);
    EXPECT_EQ(avatar().position().y, 0.0f);

    // A press without a release: the run starts when the pointer goes down.
    press("TapArea");
    EXPECT_TRUE(generator::start);
    EXPECT_TRUE(controller().Started);
    EXPECT_EQ(engine.findWithTag("clk"), nullptr);  // the hint is gone
    EXPECT_NE(engine.findWithTag("ziku_shot"), nullptr);  // the first shot leaves at once
    run(0.3f);
    EXPECT_GT(avatar().position().y, 0.5f);
}

TEST_F(RunScene, EachLaterPressTurnsTheAvatarAround) {
    click("TapArea");
    run(0.3f);
    const float high = avatar().position().y;
    click("TapArea");
    run(0.2f);
    EXPECT_LT(avatar().position().y, high);
}

TEST_F(RunScene, TheSpawnerSendsObjectsOnlyAfterTheFirstTap) {
    SceneObject& spawner = named("Spawner");
    // Waits through spawner ticks before the tap, so an empty child list means that they were
    // skipped and not that none was due.
    run(4.5f);  // two idle ticks
    EXPECT_TRUE(spawner.children().empty());

    click("TapArea");
    run(2.1f);
    ASSERT_FALSE(spawner.children().empty());
    SceneObject* first = spawner.children().front();
    const float x = first->position().x;
    EXPECT_LT(x, 12.0f);  // made at the spawner, already on its way
    run(0.5f);
    EXPECT_LT(first->position().x, x);  // scrolling left
}

TEST_F(RunScene, TheAvatarWrapsThroughTheWallsWithoutBouncing) {
    click("TapArea");
    float previous = avatar().position().y;
    int wraps = 0;
    // 100 frames are about 1.7 s, time for exactly one wrap at the avatar's speed.
    for (int i = 0; i < 100; ++i) {
        engine.frame(kFrame);
        const float y = avatar().position().y;
        ASSERT_LT(std::abs(y), 3.9f);  // never inside a wall
        // A wrap shows as a jump from above 3 to below -3 between two frames. In any other frame
        // the height may not fall, so a bounce off the wall fails the check below.
        if (previous > 3 && y < -3) ++wraps;
        else ASSERT_GE(y, previous);  // always on the way up otherwise
        previous = y;
    }
    EXPECT_EQ(wraps, 1);
    EXPECT_FALSE(controller().GO);
}

TEST_F(RunScene, ShotsDestroyAnEnemyInTheirLineBeforeItArrives) {
    player2& p = *avatar().get<player2>();
    // Starts the shooting routine by hand instead of tapping. The avatar stays at height 0, level
    // with the enemy, and the spawner puts nothing else in the line of fire.
    p.startRoutine(p.Shooting());
    Ref<SceneObject> enemy(&spawn(templates.enemy, {10, 0, -21}));
    run(2.2f);
    EXPECT_FALSE(enemy);
    EXPECT_FALSE(controller().GO);
    // Equal to the reward for one kill, so the enemy was counted once and nothing else scored.
    EXPECT_EQ(prefs().get(keys::kScore), prefs().get(keys::kKilledScore));
}

TEST_F(RunScene, ABombAtTheAvatarEndsTheRunAndRestartStartsAfresh) {
    spawn(templates.bomb, {-2, 0, -21});
    // Gives the bomb up to 120 frames, 2 s, and stops in the frame that ends the run, so that the
    // beat is measured from its beginning.
    for (int i = 0; i < 120 && !controller().GO; ++i) engine.frame(kFrame);
    EXPECT_TRUE(controller().GO);
    EXPECT_EQ(engine.find("Avatar"), nullptr);
    EXPECT_NE(engine.find("GameOver"), nullptr) << "scripts and dumps see the panel at once";
    EXPECT_EQ(prefs().get(keys::kTryCount), 1);

    // The beat: the panel is not drawn yet and its buttons wait.
    const UiGroup& look = *named("GameOver").get<UiGroup>();
    EXPECT_EQ(look.alpha, 0.0f);
    click("RestartButton");
    EXPECT_TRUE(controller().GO) << "a click in the beat does nothing";
    // The click before took one frame and the click after takes another, so with these the second
    // click lands exactly at the end of the beat.
    run(DeathBeat::kBeat - 2 * kFrame);
    click("RestartButton");
    EXPECT_TRUE(controller().GO) << "nor one at its very end";
    run(DeathBeat::kFade);
    EXPECT_EQ(look.alpha, 1.0f) << "faded in after the beat";
    // This click reloads the scene. The reference look belongs to the old panel and must not be
    // read from here on.
    click("RestartButton");
    engine.frame(kFrame);
    EXPECT_EQ(engine.find("GameOver"), nullptr);
    EXPECT_FALSE(controller().GO);
    EXPECT_NE(engine.find("Avatar"), nullptr);
    EXPECT_NE(engine.findWithTag("clk"), nullptr);
}

// The loss shakes and flashes the screen for a moment, and only the picture: the cameras'
// objects stay where they are. The player's setting turns both off.
TEST_F(RunScene, TheLossShakesAndFlashesUnlessThePlayerTurnedThatOff) {
    // Runs the same loss with the setting off and on; the comparisons with calm below expect
    // movement and flash in the first pass and neither in the second.
    for (const int calm : {0, 1}) {
        SCOPED_TRACE(calm);
        prefs().set(keys::kReduceFlashing, calm);
        prefs().set(keys::kLang, keys::kEnglish);
        // SetUp has already loaded the arc once; loading it again gives each pass a new run under
        // the settings just stored.
        ASSERT_TRUE(engine.loadScene("arc_TEMP0"));
        engine.frame(kFrame);
        std::vector<Camera*> cameras;
        engine.findAllOfType<Camera>(cameras);
        ASSERT_FALSE(cameras.empty());
        const Vec3 placed = cameras.front()->object().position();
        spawn(templates.bomb, {-2, 0, -21});
        for (int i = 0; i < 120 && !controller().GO; ++i) engine.frame(kFrame);
        ASSERT_TRUE(controller().GO);
        float shook = 0, flashed = 0;
        for (int i = 0; i < 10; ++i) {
            // Keeps the largest value over ten frames, since a shake may pass through zero in any
            // one of them. Absolute values are added so that opposite signs cannot cancel out.
            shook = std::max(shook, std::fabs(cameras.front()->shake.x) + std::fabs(cameras.front()->shake.y));
            flashed = std::max(flashed, cameras.front()->flash.a);
            engine.frame(kFrame);
        }
        EXPECT_EQ(shook > 0, calm == 0);
        EXPECT_EQ(flashed > 0, calm == 0);
        EXPECT_EQ(cameras.front()->object().position(), placed);
        run(DeathBeat::kBeat);
        EXPECT_EQ(cameras.front()->shake, Vec2(0, 0)) << "settled before the panel shows";
        EXPECT_EQ(cameras.front()->flash.a, 0.0f);
        // Tests that the text begins with "TIME ", which is why the language was set to English.
        EXPECT_EQ(named("SurvivalTime").get<Text>()->text.rfind("TIME ", 0), 0u);
    }
}

TEST_F(RunScene, ABombPassingBehindTheAvatarScoresAndIsRemovedPastTheLeftEdge) {
    // At height 2.5 the bomb clears the avatar at height 0, so it scores by passing and never
    // touches.
    Ref<SceneObject> bomb(&spawn(templates.bomb, {-3, 2.5f, -21}));
    run(0.8f);
    EXPECT_EQ(prefs().get(keys::kScore), 1.0f);
    EXPECT_EQ(prefs().get(keys::kPoints), 1);
    // Scoring and removal are separate: the bomb has already counted but lives on until it is past
    // the edge.
    EXPECT_TRUE(bomb);
    run(1.5f);
    EXPECT_FALSE(bomb);
    EXPECT_FALSE(controller().GO);
}

TEST_F(RunScene, TheShieldTakesABomb) {
    avatar().get<player2>()->Defense();
    Ref<SceneObject> bomb(&spawn(templates.bomb, {-2, 0, -21}));
    run(1);
    EXPECT_FALSE(bomb);
    EXPECT_FALSE(controller().GO);
    // With the second already run this makes 3.5 s, beyond the shield's 3 s. The protection has to
    // go together with the shield object.
    run(2.5f);  // the shield bursts after 3 s
    EXPECT_EQ(engine.findWithTag("shield"), nullptr);
    EXPECT_FALSE(player2::godMode);
}

TEST_F(RunScene, TheLaserBurnsABombAhead) {
    avatar().get<player2>()->LazerShot();
    Ref<SceneObject> bomb(&spawn(templates.bomb, {4, 0, -21}));
    run(0.3f);
    EXPECT_FALSE(bomb);
    EXPECT_NE(engine.find("Explosion"), nullptr);
    run(1.5f);
    EXPECT_EQ(engine.findWithTag("ziku_lazer"), nullptr);  // the beam has gone out
    EXPECT_FALSE(controller().GO);
}

TEST_F(RunScene, AHazardMarksTheAvatarAndSendsABombFromBehind) {
    spawn(templates.hazard, {-3, 0, -21});
    run(0.45f);
    SceneObject* warning = engine.find("Warning");
    ASSERT_NE(warning, nullptr);
    // The other objects come from the right; here both the mark and the bomb must be to the left
    // of the avatar.
    EXPECT_LT(warning->position().x, avatar().position().x);
    run(0.4f);
    SceneObject* bomb = engine.find("DynamicBomb");
    ASSERT_NE(bomb, nullptr);
    EXPECT_LT(bomb->position().x, avatar().position().x - 5);  // well behind, on its way
    run(1);
    // Nothing else was spawned, so the end of the run shows that the bomb from behind caught up
    // with the avatar.
    EXPECT_TRUE(controller().GO);
}

TEST_F(RunScene, PauseStopsTheClockUntilResume) {
    run(0.2f);
    click("PauseButton");
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    engine.frame(kFrame);
    EXPECT_NE(engine.find("PausePanel"), nullptr);  // shown by its animation on unscaled time
    const double frozen = engine.time().time;
    // The frames still receive their normal length, but at a time scale of 0 the game clock must
    // not move at all, hence the exact comparison.
    run(0.5f);
    EXPECT_EQ(engine.time().time, frozen);

    click("ResumeButton");
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_EQ(engine.find("PausePanel"), nullptr);
    run(0.2f);
    EXPECT_GT(engine.time().time, frozen);
}

TEST_F(RunScene, ALuckyEscapeBlinksTheAvatarThenSettlesBack) {
    prefs().set(keys::kScore, 60.0f);
    Animator& anim = *avatar().get<Animator>();
    // Without a number of rolls every roll but one in many saves.
    avatar().get<player2>()->multipleChance = 1000000;
    spawn(templates.bomb, {-2, 0, -21});
    run(0.8f);
    EXPECT_FALSE(controller().GO);
    EXPECT_EQ(anim.currentState(), anims::kLuckyBlink);
    EXPECT_EQ(named("Splash").get<Animator>()->currentState(), anims::kSplash);
    run(2.5f);  // 1.2 s of game time, partly slowed down by the recovery
    EXPECT_EQ(anim.currentState(), "idle") << "the blink's last event settles the avatar back";
}

// A run arc is an entry of settings; the one builder makes its scene from them.
TEST(RunArc, AnEntrysSettingsReachItsScene) {
    // Stands outside the fixture, which would load the first arc. There are no physics or UI
    // systems either, as the test reads what the builder set up.
    FreshState fresh;
    Engine engine;
    bool ownPartBuilt = false;
    const ArcSettings arc{.id = "arc_TEST",
                          .buildIndex = 42,
                          .look = {.background = {0.2f, 0, 0, 1}, .wallEdge = {0, 1, 0, 1}},
                          .difficulty = {.enemyHp = 0.9f, .killedScore = 5, .avatarSpeed = 3, .scrollSpeed = -8},
                          .spawns = {.regular = {&RunTemplates::mine}, .extra = {}, .grayCube = false},
                          .own = [&](af::RunScene& scene) {
                              ownPartBuilt = true;
                              scene.scope.add(kit::ui::Text{.name = "OwnText", .text = tr("MINE", "МОЁ")},
                                              &scene.canvas);
                          }};
    // The builder holds arc by reference, so arc has to stay alive for as long as the scene may be
    // loaded.
    engine.registerScene(arc.id, arc.buildIndex, [&arc](Engine& e) { buildRunScene(e, arc); });
    // Loaded by number, which also checks that the entry's buildIndex was registered.
    ASSERT_TRUE(engine.loadScene(42));
    engine.frame(kFrame);
    EXPECT_TRUE(ownPartBuilt);
    EXPECT_EQ(prefs().get(keys::kCurrentArc), "arc_TEST");
    EXPECT_EQ(prefs().get(keys::kEnemyHp), 0.9f);
    EXPECT_EQ(prefs().get(keys::kKilledScore), 5.0f);
    EXPECT_EQ(prefs().get(keys::kSpeed), -8.0f);
    EXPECT_EQ(engine.find("Main Camera")->get<Camera>()->background, (Color{0.2f, 0, 0, 1}));
    // The edge is reached by position as the wall's second child, so a change in the order of the
    // children breaks this line.
    EXPECT_EQ(engine.find("UpperWall")->children()[1]->get<Shape>()->color, (Color{0, 1, 0, 1}));
    EXPECT_NE(engine.find("OwnText"), nullptr);
    const generator& g = *engine.find("Spawner")->get<generator>();
    // The lists follow the entry: one regular template gives one boomer, an empty extra list
    // leaves boom2 empty, and grayCube off leaves no file to send. SuperLazer is set without being
    // asked for.
    ASSERT_EQ(g.boomers.size(), 1u);
    EXPECT_TRUE(g.boom2.empty());
    EXPECT_FALSE(g.GrayCube);
    EXPECT_TRUE(g.SuperLazer);
    EXPECT_EQ(engine.find("Player")->get<Main>()->speedToSet, 3.0f);
}

TEST_F(RunScene, AQuickResumeLeavesNoPausePanelBehind) {
    run(0.2f);
    click("PauseButton");
    engine.frame(kFrame);
    click("ResumeButton");  // well within the panel's 0.2 s opening
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    // Runs well past the 0.2 s opening, to the point where a leftover event of that animation
    // would have switched the panel on.
    run(0.5f);
    EXPECT_EQ(engine.find("PausePanel"), nullptr) << "the opening must not switch the hidden panel back on";
    click("PauseButton");
    engine.frame(kFrame);
    EXPECT_NE(engine.find("PausePanel"), nullptr) << "a later pause still shows it";
}

TEST_F(RunScene, TheWrapPutsTheAvatarAtTheWrapHeight) {
    // One fixed step a frame, so that each frame ends with the step that took the move.
    constexpr float kStep = 0.02f;
    click("TapArea");
    float previous = avatar().position().y;
    int wraps = 0;
    // At most 200 steps of 0.02 s, 4 s in all, and the loop ends at the first wrap so that the
    // next frame can be looked at on its own.
    for (int i = 0; i < 200 && wraps == 0; ++i) {
        engine.frame(kStep);
        const float y = avatar().position().y;
        if (previous > 3 && y < -3) {
            ++wraps;
            EXPECT_NEAR(y, -3.6f, 1e-4f) << "where the wrap put it, before any travel";
        }
        previous = y;
    }
    EXPECT_EQ(wraps, 1);
    engine.frame(kStep);
    EXPECT_GT(avatar().position().y, -3.6f) << "and on its way from the next step";
}

TEST_F(RunScene, ANewRunStartsVulnerable) {
    click("TapArea");
    // godMode is static, so it outlives the scene's objects; a load has to clear it or the next
    // run could not be lost.
    player2::godMode = true;  // a run left during a lucky escape or a raised shield
    engine.loadScene("arc_TEMP0");
    engine.frame(kFrame);
    EXPECT_FALSE(player2::godMode);
}

}  // namespace
}  // namespace af
