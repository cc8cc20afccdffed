// The advertising network and the game services answer from their own threads while the
// game's frames run: rewarded videos pay, sign-in colours its button, scores and
// achievements go to the save file. Built under ThreadSanitizer by `make tsan`.
#include <gtest/gtest.h>

#include <filesystem>

#include "loadout/services.h"
#include "loadout/units.h"
#include "platform/ads/house_ads.h"
#include "platform/render/components.h"
#include "platform/render/ui_input.h"
#include "platform/services/local_services.h"
#include "platform/services/online_services.h"
#include "tests/support/http_responder.h"
#include "platform/store/store.h"
#include "state/keys.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "tests/support/threaded.h"

namespace af {
namespace {

// Runs the ad network and the game services against a live engine, so that ThreadSanitizer can
// watch their threads meet the game's frames. Each case builds a button with the services'
// behaviours, then runs frames until a condition holds, because the answers arrive at no fixed
// frame. Store, ads and services are registered as process-wide current objects, so SetUp installs
// them and TearDown takes the providers down before the directory and the store they use.
class ProvidersUnderThreads : public ::testing::Test {
protected:
    // Only what this case touches is reset, so that the sanitizer build needs no more of
    // the game than the advertising manager and the services' behaviours.
    void SetUp() override {
        Log::setEcho(false);
        std::string error;
        store = Store::open(":memory:", error);
        Store::setCurrent(store.get());
        // This flag is static and outlives a case, so it is cleared on both sides of each one.
        AppodealManager::isCreated = false;
        // The process id keeps test processes running side by side out of each other's database.
        dir = std::filesystem::temp_directory_path() / ("arcflip-tsan-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        HouseAds::Options ao;
        ao.loadSeconds = 0.2f;
        ao.rewardedSeconds = 0.5f;
        ads = std::make_unique<HouseAds>(engine, std::move(ao));
        AdNetwork::setCurrent(ads.get());
        LocalServices::Options so;
        so.databasePath = (dir / "store.db").string();
        so.signInSeconds = 0.1f;
        services = std::make_unique<LocalServices>(engine, std::move(so));
        GameServices::setCurrent(services.get());
    }
    void TearDown() override {
        // The providers go first, while the engine and the directory still exist. Clearing the
        // main thread's queue comes after them, when they can no longer add to it.
        services.reset();
        ads.reset();
        std::filesystem::remove_all(dir);
        AppodealManager::isCreated = false;
        mainThread().clear();
        Store::setCurrent(nullptr);
        Log::setEcho(true);
    }
    // Skips destroyed and inactive objects, so a view that was closed but is still listed does not
    // count as found. Returns the first match, still owned by the engine, or null.
    SceneObject* named(const std::string& name) {
        for (const auto& o : engine.objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->name() == name) return o.get();
        return nullptr;
    }

    std::filesystem::path dir;
    std::unique_ptr<Store> store;
    // Declared before the providers, which are built with a reference to it, so it is destroyed
    // after them.
    Engine engine;
    UiInput ui{engine};
    std::unique_ptr<HouseAds> ads;
    std::unique_ptr<LocalServices> services;
};

TEST_F(ProvidersUnderThreads, VideosPayAndServicesAnswerWhileTheGameRuns) {
    store->set(keys::kScore, 10.0f);
    SignIn* signIn = nullptr;
    Achievment* achievement = nullptr;
    engine.build([&] {
        SceneObject& manager = engine.create("Ads");
        manager.add<AppodealManager>();
        SceneObject& button = engine.create("LeaderboardButton");
        button.add<UiRect>();
        button.add<Image>().color = {1, 1, 1, 1};
        signIn = &button.add<SignIn>();
        signIn->Leaderboard = &button;
        button.add<LeaderBoardUpdate>().leaderboardId = "arcs";
        achievement = &button.add<Achievment>();
        achievement->AchevmentID = "first_arc";
    });
    ASSERT_TRUE(testing::framesUntil(engine, [&] { return signIn->isConnected; }));
    constexpr int kVideos = 4;
    for (int i = 0; i < kVideos; ++i) {
        ASSERT_TRUE(testing::framesUntil(engine, [&] { return ads->isLoaded(AdNetwork::kRewardedVideo); }));
        AppodealManager::ShowRewardAd();
        achievement->GetAchievment();
        ASSERT_TRUE(testing::framesUntil(engine, [&] {
            // Each video pays 10 units, so the wait is for 10, 20, 30 and then 40. The comparison
            // is exact, and a double payment would step past the value and fail the wait.
            return store->get(keys::kUnitCount) == 10.0f * static_cast<float>(i + 1);
        }));
        SceneObject* close = named(HouseAds::kCloseName);
        ASSERT_NE(close, nullptr);
        // Press and release go to the same object, which makes a click that closes the video
        // before the next round waits for a loaded one.
        engine.input().queuePointer({true, {}, Ref<SceneObject>(close)});
        engine.input().queuePointer({false, {}, Ref<SceneObject>(close)});
        engine.frame(1.0f / 60);
    }
    signIn->OpenLeaderBoard();
    EXPECT_TRUE(testing::framesUntil(engine, [&] { return named(LeaderboardView::kViewName) != nullptr; }));
    EXPECT_EQ(store->get(keys::kUnitCount), 10.0f * kVideos);
}

// The online client: libcurl's thread, the client's work and the game's frames, with the
// reports made before the sign-in answered delivered after it.
TEST_F(ProvidersUnderThreads, TheOnlineClientAnswersWhileTheGameRuns) {
    // Atomic because the server's handler adds to it while the frame loop polls it.
    std::atomic<int> delivered{0};
    testing::HttpResponder server([&](const testing::HttpResponder::Seen& s) {
        if (s.path == "/v1/signin") return testing::HttpResponder::Answer{200, R"({"token":"v1.a.9.m"})"};
        // Searching with rfind from position 0 tests for a prefix. Sign-in and board requests
        // return before the counter, so it counts only the other requests, the reports.
        if (s.path.rfind("/v1/boards/", 0) == 0)
            return testing::HttpResponder::Answer{200, R"({"players":1,"entries":[{"rank":1,"name":"Me","score":10}]})"};
        ++delivered;
        return testing::HttpResponder::Answer{200, "{}"};
    });
    // The local services let go of store.db before the online client is given the same path.
    services.reset();
    OnlineServices::Options so;
    so.url = server.url();
    so.databasePath = (dir / "store.db").string();
    auto online = std::make_unique<OnlineServices>(engine, std::move(so));
    GameServices::setCurrent(online.get());
    store->set(keys::kScore, 10.0f);
    SignIn* signIn = nullptr;
    Achievment* achievement = nullptr;
    engine.build([&] {
        SceneObject& button = engine.create("LeaderboardButton");
        button.add<UiRect>();
        button.add<Image>().color = {1, 1, 1, 1};
        button.add<LeaderBoardUpdate>().leaderboardId = "arcs";
        signIn = &button.add<SignIn>();
        signIn->Leaderboard = &button;
        achievement = &button.add<Achievment>();
        achievement->AchevmentID = "first_arc";
    });
    // No frame has run since the build, so this report is made before the behaviours can see a
    // sign-in.
    achievement->GetAchievment();
    ASSERT_TRUE(testing::framesUntil(engine, [&] { return signIn->isConnected && delivered.load() == 2; }));
    signIn->OpenLeaderBoard();
    EXPECT_TRUE(testing::framesUntil(engine, [&] { return named(LeaderboardView::kViewName) != nullptr; }));
    // The client is destroyed while the server and the counter its requests reach are still alive,
    // and before TearDown removes its database.
    online.reset();
}

}  // namespace
}  // namespace af
