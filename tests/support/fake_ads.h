// An advertising network the test drives by hand: it says what is ready and records
// what the game asked of it. Current for its lifetime.
#pragma once
#include <string>
#include <vector>

#include "platform/ads/ads.h"

namespace af::testing {

class FakeAds final : public AdNetwork {
public:
    FakeAds() { AdNetwork::setCurrent(this); }
    ~FakeAds() override { AdNetwork::setCurrent(nullptr); }
    FakeAds(const FakeAds&) = delete;
    FakeAds& operator=(const FakeAds&) = delete;

    void onRewardedVideoFinished(Notice h) override { finished = std::move(h); }
    void onInitializationFinished(Notice h) override { initializedNotice = std::move(h); }
    void initialize(const std::string& key, int mask) override {
        initializations.push_back({key, mask});
    }
    bool isLoaded(int type) const override {
        return type == kInterstitial ? interstitialReady : type == kRewardedVideo && rewardedReady;
    }
    bool show(int style, const std::string& placement) override {
        shows.push_back({style, placement});
        return true;
    }
    // The network's notice that a video was watched to the end.
    void finishVideo() {
        if (finished) finished(AdEvent{});
    }

    struct Init {
        std::string key;
        int mask;
    };
    struct Show {
        int style;
        std::string placement;
    };
    bool interstitialReady = false, rewardedReady = false;
    Notice finished, initializedNotice;
    std::vector<Init> initializations;
    std::vector<Show> shows;
};

}  // namespace af::testing
