// Units on screen, one-time rewards, the rewarded-video button and the advertising manager.
#include <gtest/gtest.h>

#include "loadout/services.h"
#include "loadout/units.h"
#include "platform/core/main_thread.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"
#include "tests/support/fake_ads.h"
#include "tests/support/fake_services.h"

namespace af {
namespace {

// Follows the units from where they are earned to where they are shown, with kUnitCount in the
// store as the meeting point. RewardSystem pays each reward number once, AppodealManager pays for
// each finished video, and UnitCount turns the total into text. Video results arrive off the main
// thread, so the tests call handOver() before expecting a payment. Fake ads and services record
// the requests and play the other side.
class UnitsTest : public testing::RunFixture {
protected:
    // Store the units before calling this, since the spinner is decided at creation. It starts
    // hidden, so seeing it active means UnitCount turned it on.
    UnitCount& display() {
        SceneObject& o = object("UnitCount");
        spinner = &object("Spinner", "Untagged", &o);
        spinner->setActive(false);
        engine.build([&] { text = &o.add<Text>(); });
        return make<UnitCount>(o, [&](UnitCount& u) { u.spinner = spinner; });
    }
    // Runs what other threads handed over, as the frame does.
    void handOver() { mainThread().runPending(); }

    SceneObject* spinner = nullptr;
    Text* text = nullptr;
};

TEST_F(UnitsTest, ShowsUnitsWithTheSpinner) {
    store().set(keys::kUnitCount, 12.5f);
    display();
    frames(1);
    EXPECT_EQ(text->text, "12.5");
    EXPECT_TRUE(spinner->activeSelf());
    // The text follows the store each frame, and whole amounts appear without a decimal part.
    store().set(keys::kUnitCount, 1250.0f);
    frames(1);
    EXPECT_EQ(text->text, "1250");
}

// Starting with nothing gives an empty text instead of a zero. Units that arrive later bring back
// the text but not the icon.
TEST_F(UnitsTest, NoUnitsOnEntryHideTheIconForTheScene) {
    display();
    frames(1);
    EXPECT_EQ(text->text, "");
    EXPECT_FALSE(spinner->activeSelf());
    store().set(keys::kUnitCount, 500.0f);  // a reward later in the scene
    frames(1);
    EXPECT_EQ(text->text, "500");
    EXPECT_FALSE(spinner->activeSelf()) << "the icon is shown only at creation";
}

class RewardTest : public testing::RunFixture {
protected:
    RewardSystem& system() {
        SceneObject& o = object("Rewards");
        popup = &object("Popup", "Untagged", &o);
        SceneObject& label = object("Amount", "Untagged", popup);
        engine.build([&] { amount = &label.add<Text>(); });
        // Hidden only after the label is built, so that a visible popup can be put down to a
        // reward.
        popup->setActive(false);
        return make<RewardSystem>(o, [&](RewardSystem& r) {
            r.popup = popup;
            r.text = amount;
        });
    }
    SceneObject* popup = nullptr;
    Text* amount = nullptr;
};

// The flag IsRewarded_3 guards the payment: the first call raises 10 to 510 and sets it, and the
// second finds it and does nothing.
TEST_F(RewardTest, RewardIsPaidOnce) {
    RewardSystem& r = system();
    store().set(keys::kUnitCount, 10.0f);
    r.Rewarding(3, 500);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(amount->text, "500x");
    EXPECT_EQ(store().getInt("IsRewarded_3"), 1);
    EXPECT_EQ(store().get(keys::kUnitCount), 510.0f);
    // Popup and text are reset by hand, otherwise leftovers of the first reward would hide whether
    // the second call showed anything.
    popup->setActive(false);
    amount->text = "";
    r.Rewarding(3, 500);
    EXPECT_FALSE(popup->activeSelf()) << "no popup for a reward already paid";
    EXPECT_EQ(amount->text, "");
    EXPECT_EQ(store().get(keys::kUnitCount), 510.0f);
}

// Reward_ended() starts the wait, and the popup closes somewhere between 0.25 and 0.35 seconds
// later.
TEST_F(RewardTest, PopupClosesAfterItsDisplay) {
    RewardSystem& r = system();
    r.Rewarding(1, 2.5f);
    EXPECT_EQ(amount->text, "2.5x");
    r.Reward_ended();
    runFor(0.25);
    EXPECT_TRUE(popup->activeSelf());
    runFor(0.1);
    EXPECT_FALSE(popup->activeSelf());
}

// The payment and the achievement are separate: two triggers pay 300 once but report progress
// twice.
TEST_F(RewardTest, TriggerReportsItsAchievementEveryTime) {
    testing::FakeServices services;
    RewardSystem& r = system();
    SceneObject& o = object("FirstArc");
    // The achievement sits on the same object as the trigger, and its id is the one reported.
    engine.build([&] { o.add<Achievment>().AchevmentID = "first_arc"; });
    Rewarding& w = make<Rewarding>(o, [&](Rewarding& x) {
        x.rewardSystem = &r;
        x.rewardID = 1;
        x.rewardAmount = 300;
    });
    w.SetReward();
    w.SetReward();
    EXPECT_EQ(store().get(keys::kUnitCount), 300.0f);
    ASSERT_EQ(services.progress.size(), 2u);
    EXPECT_EQ(services.progress[1].id, "first_arc");
    EXPECT_EQ(services.progress[1].percent, 100.0);
    EXPECT_EQ(loggedCount("Achievment got!"), 2u);
}

// The cue takes the count at its creation, 2, as the starting point. The rise to 3 calls the
// function; the rise to 4 no longer does.
TEST_F(RewardTest, FirstFileCuePaysOnceWhenTheCountRises) {
    RewardSystem& r = system();
    store().set(keys::kFiles, 2);
    SceneObject& o = object("FileReward");
    Rewarding& w = make<Rewarding>(o, [&](Rewarding& x) {
        x.rewardSystem = &r;
        x.rewardID = 2;
        x.rewardAmount = 500;
    });
    int calls = 0;
    make<RaisedCue>(o, [&](RaisedCue& c) {
        c.key = keys::kFiles;
        // Captures calls and w by reference, so both must outlive the frames run below.
        c.then = [&] {
            ++calls;
            w.SetReward();
        };
    });
    // Several quiet frames show that holding files is not enough; the count has to rise.
    frames(3);
    EXPECT_EQ(calls, 0) << "files already held when the scene began count for nothing";
    store().set(keys::kFiles, 3);
    frames(1);
    store().set(keys::kFiles, 4);
    frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store().get(keys::kUnitCount), 500.0f);
}

class AdTest : public testing::RunFixture {
protected:
    SceneObject& manager(const std::string& name = "Ads") {
        SceneObject& o = object(name);
        make<AppodealManager>(o);
        return o;
    }
    void handOver() { mainThread().runPending(); }
    testing::FakeAds ads;
};

// Both scenes bring a manager of their own. The first is kept alive across the load and the
// newcomer must go without initialising the ads again.
TEST_F(AdTest, FirstManagerSurvivesAndInitialisesOnce) {
    engine.registerScene("one", 5, [](Engine& e) { e.create("Ads").add<AppodealManager>(); });
    engine.registerScene("two", 6, [](Engine& e) { e.create("Ads").add<AppodealManager>(); });
    engine.loadScene("one");
    frames(1);
    engine.loadScene("two");
    // Leaves time for the second manager to remove itself before the managers are counted.
    frames(2);
    ASSERT_EQ(ads.initializations.size(), 1u);
    EXPECT_EQ(ads.initializations[0].key, AppodealManager::kExampleKey);
    EXPECT_EQ(ads.initializations[0].mask, 5);
    std::vector<AppodealManager*> all;
    engine.findAllOfType(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0]->object().keptAlive());
    // If a second manager were still listening, the video would pay 24 instead of 12. The half in
    // 12.5 is rounded to the even 12.
    store().set(keys::kScore, 12.5f);
    ads.finishVideo();
    handOver();
    EXPECT_EQ(store().get(keys::kUnitCount), 12.0f) << "one video pays once";
}

struct PayRow {
    float score, paid;
};
class VideoPays : public AdTest, public ::testing::WithParamInterface<PayRow> {};

// The store may be changed only on the main thread, so finishVideo() alone must leave the 100
// units as they are. A score of 13.5 then pays 14, giving 114 after one video and 128 after two.
TEST_P(VideoPays, FinishedVideoPaysTheRoundedScoreOnTheMainThread) {
    manager();
    frames(1);
    // Starting from 100 shows that the payment is added and does not replace the total.
    store().set(keys::kUnitCount, 100.0f);
    store().set(keys::kScore, GetParam().score);
    ads.finishVideo();
    EXPECT_EQ(store().get(keys::kUnitCount), 100.0f) << "nothing is paid off the main thread";
    handOver();
    EXPECT_EQ(store().get(keys::kUnitCount), 100 + GetParam().paid);
    EXPECT_TRUE(logged("Reward got!"));
    ads.finishVideo();
    handOver();
    EXPECT_EQ(store().get(keys::kUnitCount), 100 + 2 * GetParam().paid) << "each finished video pays again";
}
INSTANTIATE_TEST_SUITE_P(Scores, VideoPays,
                         ::testing::Values(PayRow{12.5f, 12}, PayRow{13.5f, 14}, PayRow{0, 0}, PayRow{7.4f, 7}));

// TryShowAd() is static and works here without a manager in the scene. When no advert is ready it
// returns without asking for one.
TEST_F(AdTest, InterstitialOnlyWhenReady) {
    AppodealManager::TryShowAd();
    EXPECT_TRUE(ads.shows.empty());
    ads.interstitialReady = true;
    AppodealManager::TryShowAd();
    ASSERT_EQ(ads.shows.size(), 1u);
    EXPECT_EQ(ads.shows[0].style, 1);
    EXPECT_EQ(ads.shows[0].placement, "InterstitialLosing");
}

// AdCheck asks repeatedly until a video is ready, shows the button and then ends its routine.
TEST_F(AdTest, RewardButtonAppearsOnceAVideoIsReady) {
    SceneObject& button = object("RewardButton");
    button.setActive(false);
    // The check lives on an object of its own, because the button it watches over is inactive.
    make<AdCheck>(object("AdCheck"), [&](AdCheck& a) { a.UnitsRewardButton = &button; });
    runFor(3.1);
    EXPECT_FALSE(button.activeSelf());
    ads.rewardedReady = true;
    // Some check within this stretch has to notice the ready video.
    runFor(0.95);
    EXPECT_TRUE(button.activeSelf());
    // Losing the video afterwards must not hide the button, as nobody is checking any more.
    ads.rewardedReady = false;
    runFor(3);
    EXPECT_TRUE(button.activeSelf()) << "once shown it stays";
    EXPECT_EQ(engine.routineCount(), 0u) << "the check stopped";
}

}  // namespace
}  // namespace af
