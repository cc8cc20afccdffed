// The local advertising network: readiness after loading, the overlay and its close
// button, the rewarded video's notice from the network's own thread, and the switches.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ads/house_ads.h"
#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/render/ui_input.h"
#include "tests/support/fresh_state.h"
#include "tests/support/threaded.h"

namespace af {
namespace {

using testing::framesFor;
using testing::framesUntil;

constexpr const char* kKey = "5c07e1d3a9f2486b0e3d7c51a8b2f69d04e7c3a15b8d2f60";

class HouseAdsTest : public ::testing::Test {
protected:
    // A second call replaces the network of the first, so a reference from the earlier call is
    // dead after it. The language is read through the fixture whenever the network asks, not fixed
    // here.
    HouseAds& network(bool enabled = true) {
        HouseAds::Options o;
        o.enabled = enabled;
        o.promotions = {{"ARC S", "АРКА S"}};
        o.english = [this] { return english; };
        ads = std::make_unique<HouseAds>(engine, std::move(o));
        ads->onRewardedVideoFinished([this](const AdEvent&) {
            // Stored before the count goes up, so a test that has seen the new count also sees
            // which thread brought it.
            finishedOnMain = std::this_thread::get_id() == mainId;
            ++finished;
        });
        return *ads;
    }
    // Passes over destroyed and hidden objects, so null means that nothing of that name is
    // showing.
    SceneObject* named(const std::string& name) {
        for (const auto& o : engine.objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->name() == name) return o.get();
        return nullptr;
    }
    // Goes through the input queue instead of calling onClick, so whatever holds the input can
    // stop it. Press and release are both queued before the one frame that handles them.
    void click(SceneObject& o) {
        engine.input().queuePointer({true, {}, Ref<SceneObject>(&o)});
        engine.input().queuePointer({false, {}, Ref<SceneObject>(&o)});
        engine.frame(1.0f / 60);
    }
    bool ready(int type) { return ads->isLoaded(type); }

    testing::FreshState fresh;
    Engine engine;
    UiInput ui{engine};
    std::unique_ptr<HouseAds> ads;
    bool english = true;
    std::atomic<int> finished{0};
    std::atomic<bool> finishedOnMain{true};
    const std::thread::id mainId = std::this_thread::get_id();
};

TEST_F(HouseAdsTest, BothKindsBecomeReadyAfterTheLoadDelay) {
    HouseAds& n = network();
    framesFor(engine, 5);
    EXPECT_FALSE(ready(AdNetwork::kInterstitial)) << "nothing loads before initialisation";
    n.initialize(kKey, 5);
    framesFor(engine, 1.5);
    EXPECT_FALSE(ready(AdNetwork::kRewardedVideo));
    ASSERT_TRUE(framesUntil(engine, [&] { return ready(1) && ready(4); }));
    // Five seconds had run before initialisation, so this asks for a load delay of 2 s; 0.05
    // allows for the frame steps.
    EXPECT_GE(engine.time().unscaledTime, 5 + 2 - 0.05);
    n.initialize(kKey, 5);
    EXPECT_TRUE(framesUntil(engine, [&] { return n.initializations() == 1; }));
    // Runs on after the count has reached one, to give a second count time to appear.
    framesFor(engine, 0.5);
    EXPECT_EQ(n.initializations(), 1) << "a second initialisation changes nothing";
}

TEST_F(HouseAdsTest, RewardedVideoCountsDownPaysFromItsThreadAndBlocksTheGame) {
    HouseAds& n = network();
    n.initialize(kKey, 5);
    ASSERT_TRUE(framesUntil(engine, [&] { return ready(AdNetwork::kRewardedVideo); }));
    SceneObject& game = engine.create("TapArea");
    Button* tap = nullptr;
    engine.build([&] {
        game.add<UiRect>();
        tap = &game.add<Button>();
    });
    int taps = 0;
    tap->onClick.push_back([&] { ++taps; });

    ASSERT_TRUE(n.show(AdNetwork::kStyleRewardedVideo, "UnitsReward"));
    EXPECT_FALSE(ready(AdNetwork::kRewardedVideo));
    EXPECT_FALSE(n.show(AdNetwork::kStyleRewardedVideo, "UnitsReward")) << "one at a time";
    engine.frame(1.0f / 60);
    ASSERT_NE(named(HouseAds::kOverlayName), nullptr);
    ASSERT_NE(named(HouseAds::kCloseName), nullptr);
    EXPECT_EQ(named("AdHeadline")->get<Text>()->text, "ARC S");
    EXPECT_EQ(named("AdCountdown")->get<Text>()->text, "Reward in 5");

    engine.input().queuePress(Key::Space);
    engine.frame(1.0f / 60);
    EXPECT_FALSE(engine.input().key(Key::Space)) << "keys do not reach the game";
    click(game);
    EXPECT_EQ(taps, 0) << "nor does the pointer";

    // With the three frames since the video opened this makes about 4.85 s, just short of the 5 s
    // at which the reward is due.
    framesFor(engine, 4.8);
    EXPECT_EQ(finished.load(), 0);
    ASSERT_TRUE(framesUntil(engine, [&] { return finished.load() == 1; }));
    EXPECT_FALSE(finishedOnMain.load()) << "the notice comes on the network's own thread";
    click(*named(HouseAds::kCloseName));
    engine.frame(1.0f / 60);
    EXPECT_EQ(named(HouseAds::kOverlayName), nullptr);
    // Space went down under the overlay and is let go before the game's own input is tried.
    engine.input().queueRelease(Key::Space);
    engine.frame(1.0f / 60);
    click(game);
    EXPECT_EQ(taps, 1) << "the game has its input back";
    EXPECT_TRUE(framesUntil(engine, [&] { return ready(AdNetwork::kRewardedVideo); })) << "and a new video loads";
    EXPECT_EQ(finished.load(), 1);
}

TEST_F(HouseAdsTest, ClosingAVideoEarlyPaysNothing) {
    // Set before the overlay is shown, so its texts come out in Russian.
    english = false;
    HouseAds& n = network();
    n.initialize(kKey, 5);
    ASSERT_TRUE(framesUntil(engine, [&] { return ready(AdNetwork::kRewardedVideo); }));
    n.show(AdNetwork::kStyleRewardedVideo, "UnitsReward");
    framesFor(engine, 2);
    // Two of the five seconds are gone, which leaves 3.
    EXPECT_EQ(named("AdCountdown")->get<Text>()->text, "Награда через 3");
    EXPECT_EQ(named("AdHeadline")->get<Text>()->text, "АРКА S");
    click(*named(HouseAds::kCloseName));
    framesFor(engine, 6);
    // The six seconds above are engine time. The notice comes from another thread, which needs
    // real time to deliver one that should not be there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.frame(1.0f / 60);
    EXPECT_EQ(finished.load(), 0);
    EXPECT_FALSE(n.overlayShown());
}

TEST_F(HouseAdsTest, InterstitialClosesOnlyAfterThreeSeconds) {
    HouseAds& n = network();
    n.initialize(kKey, 5);
    ASSERT_TRUE(framesUntil(engine, [&] { return ready(AdNetwork::kInterstitial); }));
    ASSERT_TRUE(n.show(AdNetwork::kStyleInterstitial, "InterstitialLosing"));
    engine.frame(1.0f / 60);
    SceneObject* close = named(HouseAds::kCloseName);
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->get<Button>()->interactable);
    // Held by reference, so the checks further down read the live label and fill as the countdown
    // changes them.
    const Text& label = *close->getInChildren<Text>();
    const Image& fill = *close->get<Image>();
    // Just the end is compared, which leaves the wording before the number free.
    EXPECT_EQ(label.text.substr(label.text.size() - 2), " 3") << "it counts down to when it works";
    EXPECT_LT(fill.color.a, 0.5f) << "and looks disabled meanwhile";
    EXPECT_LT(label.color.a, 0.5f);
    click(*close);
    EXPECT_TRUE(n.overlayShown());
    framesFor(engine, 1.5f);
    // About 1.53 s have run, counting the two single frames, so 1.47 s remain and show as 2: the
    // number is rounded up.
    EXPECT_EQ(label.text.substr(label.text.size() - 2), " 2");
    framesFor(engine, 1.5f);
    EXPECT_TRUE(close->get<Button>()->interactable);
    EXPECT_EQ(label.text.find_first_of("0123456789"), std::string::npos) << label.text;
    EXPECT_EQ(fill.color.a, 1.0f);
    EXPECT_EQ(label.color.a, 1.0f);
    click(*close);
    engine.frame(1.0f / 60);
    EXPECT_FALSE(n.overlayShown());
    EXPECT_EQ(finished.load(), 0) << "an interstitial pays nothing";
}

TEST_F(HouseAdsTest, SwitchedOffOrBadKeyNothingIsEverReady) {
    {
        HouseAds& off = network(false);
        off.initialize(kKey, 5);
        framesFor(engine, 5);
        // Real time for the network's thread, in case it would still make something ready.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        engine.frame(1.0f / 60);
        EXPECT_FALSE(ready(1) || ready(4));
        EXPECT_FALSE(off.show(AdNetwork::kStyleInterstitial, "InterstitialLosing"));
    }
    // The fixture's key in capitals: the length is right and only the case is wrong.
    const std::string bad = "5C07E1D3A9F2486B0E3D7C51A8B2F69D04E7C3A15B8D2F60";
    HouseAds& n = network();
    n.initialize(bad, 5);
    framesFor(engine, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine.frame(1.0f / 60);
    EXPECT_FALSE(ready(1) || ready(4));
    int lines = 0;
    for (const auto& line : Log::lines()) {
        EXPECT_EQ(line.find(bad), std::string::npos) << "a whole key is never logged";
        // Catches a line that hides no more than the first four characters.
        EXPECT_EQ(line.find(bad.substr(4)), std::string::npos);
        if (line.find("application key") != std::string::npos) ++lines;
    }
    // Counted over both networks of this test, so the two together account for one line about the
    // key.
    EXPECT_EQ(lines, 1);
}

struct KeyRow {
    std::string key;
    bool valid;
};
class AdKeys : public ::testing::TestWithParam<KeyRow> {};

TEST_P(AdKeys, OnlyFortyEightLowerCaseHexDigits) {
    EXPECT_EQ(validAdKey(GetParam().key), GetParam().valid);
    const std::string masked = maskedAdKey(GetParam().key);
    // A search for an empty string succeeds at position 0, so the empty key would fail this check;
    // keys of up to four characters are left out.
    if (GetParam().key.size() > 4) {
        EXPECT_EQ(masked.find(GetParam().key), std::string::npos);
    }
}
// Lengths 47, 48 and 49 stand on both sides of the limit. The wrong letter comes last in its rows,
// so a check that stops early would let it through.
INSTANTIATE_TEST_SUITE_P(Keys, AdKeys,
                         ::testing::Values(KeyRow{kKey, true}, KeyRow{std::string(48, '0'), true},
                                           KeyRow{std::string(47, 'a'), false}, KeyRow{std::string(49, 'a'), false},
                                           KeyRow{std::string(47, 'a') + "g", false},
                                           KeyRow{std::string(47, 'a') + "A", false}, KeyRow{"", false},
                                           KeyRow{"secret", false}));

}  // namespace
}  // namespace af
