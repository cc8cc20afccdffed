// Arc completion through the music, the pitch loop, the boss fight's timeline and the win record.
#include <gtest/gtest.h>

#include "loadout/music.h"
#include "platform/audio/audio.h"
#include "run/enemy.h"
#include "run/spawner.h"
#include "run/gun.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

using testing::Made;

// Checks how an arc is completed, how the music and the boss fight steer the spawner through the
// shared flag generator::start, and how a win records the score. The music tests build a track
// from clips of chosen lengths, tap it and run game time past the clip's end and the rest after
// it. The boss tests load a small registered scene, start the fight and step along its timeline or
// destroy the boss early. Because the flag and the music pitch are static, tests set the flag
// themselves before relying on it.
std::shared_ptr<AudioClip> clipOf(float seconds) {
    // One sample a second: the length is all the music needs.
    return std::make_shared<AudioClip>(static_cast<std::size_t>(seconds), 1, [] { return std::vector<float>{}; });
}

class MusicTest : public testing::RunFixture {
protected:
    // The source and the animator share the music's object, and the clip lists are moved into it.
    // With no second argument there is no calm track.
    music& track(std::vector<std::shared_ptr<AudioClip>> action, std::vector<std::shared_ptr<AudioClip>> relax = {}) {
        SceneObject& m = object("Music");
        engine.build([&] {
            source = &m.add<AudioSource>();
            completed = &m.add<Animator>();
            completed->addState("completing", AnimClip{});
        });
        return make<music>(m, [&](music& mu) {
            mu.action = std::move(action);
            mu.relax = std::move(relax);
            mu.completed = completed;
        });
    }
    // A bomb that removes itself at completion, or one without a destroyer.
    SceneObject& bomb(bool destroyable) {
        // The "boom" tag is given to both kinds of bomb, so they differ only in whether they carry
        // a destroyer.
        SceneObject& b = object("bomb", "boom");
        if (destroyable)
            make<destroyer>(b, [&](destroyer& d) {
                d.destructor = "destroyer";
                d.dedEffect = tmpl("boom effect", effects);
            });
        return b;
    }

    AudioSource* source = nullptr;
    Animator* completed = nullptr;
    std::shared_ptr<Made> effects = std::make_shared<Made>();
};

TEST_F(MusicTest, CalmTrackUntilTheFirstTap) {
    auto calm = clipOf(30);
    music& m = track({clipOf(60)}, {calm});
    frames(1);
    // The music publishes its source through a static, which should point at the component on this
    // very object.
    EXPECT_EQ(music::audioSource.get(), source);
    EXPECT_EQ(source->clip, calm);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(m.ActionMoment);
}

TEST_F(MusicTest, CompletesAfterTheFirstActionClipWhateverPlays) {
    store().set(keys::kCurrentArc, "A11");
    // The clips after the first are far shorter, so a completion timed by any of them would come
    // well before 90 s.
    auto first = clipOf(90), shorter = clipOf(20);
    music& m = track({first, shorter, shorter});
    frames(1);
    // Set by hand, so the false seen later must come from the completion.
    generator::start = true;
    m.OnClick();
    EXPECT_TRUE(m.ActionMoment);
    // This bomb is going to be destroyed, so it is held by a Ref that can be asked whether it is
    // alive; the other one stays and can be a plain reference.
    const Ref<SceneObject> gone(&bomb(true));
    SceneObject& kept = bomb(false);
    runFor(89.9);
    EXPECT_EQ(store().getInt("A11completed"), 0);
    EXPECT_TRUE(generator::start);
    runFor(0.2);
    EXPECT_EQ(store().getInt("A11completed"), 1);
    EXPECT_FALSE(generator::start) << "the spawner rests";
    EXPECT_EQ(completed->currentState(), "completing");
    // Both tagged bombs are collected, including the one that has no destroyer and will stay.
    EXPECT_EQ(m.obs.size(), 2u);
    // The destruction is checked one frame after completion, along with the single effect left by
    // the one bomb that had a destroyer.
    frames(1);
    EXPECT_FALSE(gone.alive());
    EXPECT_EQ(effects->count(), 1u);
    EXPECT_FALSE(kept.destroyed()) << "a bomb without a destroyer stays";
    runFor(music::kRestSeconds + 0.1);
    EXPECT_TRUE(generator::start) << "six seconds later the spawner resumes";
}

TEST_F(MusicTest, SecondTapDoesNotRestartTheMusic) {
    music& m = track({clipOf(60)});
    frames(1);
    m.OnClick();
    runFor(30);
    // An unchanged routine count shows that the second tap starts no second watch beside the
    // first.
    const auto routines = engine.routineCount();
    m.OnClick();
    EXPECT_EQ(engine.routineCount(), routines);
    // This makes 60.1 s since the first tap. Had the second tap restarted the watch, completion
    // would only come at 90 s.
    runFor(30.1);
    EXPECT_EQ(store().getInt("completed"), 1) << "an empty \"local\" completes the key \"completed\"";
}

TEST_F(MusicTest, EmptyActionListNeverCompletes) {
    music& m = track({});
    frames(1);
    m.OnClick();
    EXPECT_FALSE(m.ActionMoment);
    // Without a first action clip there is no length to wait for, so the tap starts no routine at
    // all.
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(MusicTest, PitchRisesEachLoopAndOutlivesTheRun) {
    music& m = track({clipOf(10)});
    frames(1);
    m.OnClick();
    // One loop is the 10 s clip plus the 6 s rest, so this ends 0.1 s into the next loop. Each
    // loop adds 0.35 to the pitch: 1.35 after 16 s and 1.7 after 32 s.
    runFor(10 + music::kRestSeconds + 0.1);
    EXPECT_FLOAT_EQ(source->pitch, 1.35f);
    EXPECT_FLOAT_EQ(music::MusicPitch, 1.35f);
    runFor(10 + music::kRestSeconds);
    EXPECT_FLOAT_EQ(source->pitch, 1.7f);
    EXPECT_FLOAT_EQ(music::MusicPitch, 1.7f);
    // A later run in the same process starts from the raised value until its own loops.
    engine.destroy(m.object());
    frames(1);
    track({clipOf(10)});
    frames(1);
    EXPECT_FLOAT_EQ(music::MusicPitch, 1.7f);
}

TEST_F(MusicTest, WatchStretchesWithTheTimeScale) {
    store().set(keys::kCurrentArc, "S");
    music& m = track({clipOf(10)});
    frames(1);
    m.OnClick();
    engine.time().timeScale = 0.5f;
    // Frames are counted by hand because the test is about real time: at half speed each frame
    // advances the game by half its length.
    for (int i = 0; i < 60 * 15; ++i) engine.frame(testing::kFrame);  // 15 real s = 7.5 game s
    EXPECT_EQ(store().getInt("Scompleted"), 0);
    // 21 real seconds are now 10.5 game seconds, past the 10 s clip.
    for (int i = 0; i < 60 * 6; ++i) engine.frame(testing::kFrame);
    EXPECT_EQ(store().getInt("Scompleted"), 1);
}

// ---------------------------------------------------------------- boss

class BossTest : public testing::RunFixture {
protected:
    // The boss scene's builder fills fight, boss and guns, and the closing scene holds just one
    // object, since tests only ask for its name. The spawner flag is raised after loading so that
    // a stop can be noticed.
    void SetUp() override {
        RunFixture::SetUp();
        engine.registerScene("boss", 11, [this](Engine& e) { buildBoss(e); });
        engine.registerScene(BOSSFIGHT::kClosingScene, 12, [](Engine& e) { e.create("The End"); });
        engine.loadScene("boss");
        generator::start = true;
    }
    void buildBoss(Engine& e) {
        SceneObject& tv = e.create("TV");
        SceneObject& holder = e.create("Boss");
        for (int i = 0; i < 3; ++i) {
            SceneObject& g = e.create("BossGun" + std::to_string(i));
            Gun& gun = g.add<Gun>();
            gun.Shot = tmpl("boss shot", bossShots);
            gun.posedMode = false;
            // The guns start inactive, so seeing them active later means that the timeline
            // switched them on.
            g.setActive(false);
            guns.emplace_back(&g);
        }
        fight = &holder.add<BOSSFIGHT>();
        fight->TV = &tv;
        fight->guns = guns;
        // The object that counts as the boss is the one assigned to TV, not the holder named
        // "Boss"; destroying it is what ends the fight.
        boss = &tv;
    }
    bool ended() const { return engine.activeScene() == BOSSFIGHT::kClosingScene; }

    // A plain pointer into the boss scene, so it must not be used once the closing scene has
    // replaced it.
    BOSSFIGHT* fight = nullptr;
    Ref<SceneObject> boss;
    std::vector<Ref<SceneObject>> guns;
    std::shared_ptr<Made> bossShots = std::make_shared<Made>();
};

TEST_F(BossTest, TimelineStopsFiresAndResumes) {
    frames(1);
    fight->Bossfight();
    // The waits bracket each event: 35.9 and 36.1 s around the stop, 47.9 and 48.1 s around the
    // guns, 99.6 and 100.2 s around the return.
    runFor(35.9);
    EXPECT_TRUE(generator::start);
    runFor(0.2);
    EXPECT_FALSE(generator::start) << "36 s: the bombs stop";
    runFor(11.8);
    EXPECT_FALSE(guns[0]->activeSelf());
    runFor(0.2);
    for (auto& g : guns) EXPECT_TRUE(g->activeSelf()) << "48 s: the guns open fire";
    runFor(2);
    EXPECT_GT(bossShots->count(), 0u);
    runFor(51.5 - 2);
    EXPECT_FALSE(generator::start);
    runFor(0.6);
    EXPECT_TRUE(generator::start) << "100 s: the bombs return";
    EXPECT_FALSE(ended()) << "the boss still stands";
}

TEST_F(BossTest, BossGoneEarlyLoadsTheEndWithinASecondAtNormalSpeed) {
    frames(1);
    fight->Bossfight();
    runFor(10);
    engine.destroy(*boss);
    engine.time().timeScale = 0.6f;  // a lucky escape's slow motion
    const double gone = engine.time().time;
    // The guard ends the loop after 1000 frames, so a fight that never closes fails the check
    // below instead of hanging the test.
    for (int guard = 0; !ended() && guard < 1000; ++guard) {
        engine.frame(testing::kFrame);
    }
    EXPECT_TRUE(ended());
    // Measured in game time, so the slow motion does not count against the limit: at 0.6 speed,
    // 1.1 game seconds take about 1.8 real ones.
    EXPECT_LE(engine.time().time - gone, 1.1) << "game seconds from the boss's end to the closing scene";
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_FALSE(generator::start);
    runFor(40);
    EXPECT_FALSE(generator::start) << "the rest of the timeline ended with its scene";
}

TEST_F(BossTest, NoSpawnersMeansTheTimelineLeavesTheSpawnerAlone) {
    frames(1);
    // Emptied before the fight starts. With an empty list the 36 s stop is skipped, and the boss's
    // end does not load the closing scene either.
    fight->gen.clear();
    fight->Bossfight();
    runFor(40);
    EXPECT_TRUE(generator::start);
    engine.destroy(*boss);
    runFor(3);
    EXPECT_FALSE(ended());
}

TEST_F(BossTest, WinningKeepsTheScore) {
    // Writing through the key's bare name avoids the typed key, which would store a float as the
    // second half of this test does.
    store().setInt(keys::kScore.name, 321);  // an int under the float key: the int read keeps it
    SceneObject& o = object("Win");
    make<winning>(o);
    EXPECT_EQ(store().get(keys::kScorePublic), 321);
    EXPECT_TRUE(logged("saved"));
    store().set(keys::kScore, 40.5f);
    make<winning>(object("Win2"));
    // The second win overwrites the 321 with 0, so the public score is replaced at each win and
    // not kept as a maximum.
    EXPECT_EQ(store().get(keys::kScorePublic), 0) << "a float score reads as 0 through an int read";
}

}  // namespace
}  // namespace af
