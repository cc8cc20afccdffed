#pragma once
#include <functional>
#include <string>

#include "platform/ads/ads.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"

namespace af {

class Achievment;
class SceneObject;

// Shows the units, with a spinning icon beside them while there were units on entry.
class UnitCount final : public Behaviour {
public:
    Ref<Text> CountTxt;
    Ref<SceneObject> spinner;

    void awake() override;
    void update() override;

private:
    float shown_ = 0;
    bool shownOnce_ = false;
};

// Pays numbered one-time rewards, each at most once in the life of the save, with a popup.
class RewardSystem final : public Behaviour {
public:
    Ref<SceneObject> popup;
    Ref<Text> text;

    static constexpr float kCloseDelay = 0.3f;

    void Rewarding(int RewardId, float RewardCost);
    void Reward_ended();

private:
    Routine closeLater();
};

// One reward of a RewardSystem, triggered by the moment that earns it; reports its
// achievement each time it is triggered.
class Rewarding final : public Behaviour {
public:
    Ref<RewardSystem> rewardSystem;
    Ref<Achievment> achievment;  // found at creation on the same object
    int rewardID = 0;
    float rewardAmount = 0;

    void awake() override;
    void SetReward();
};

// Scene data: calls `then` once, the first time the int `key` rises above the value it had
// when the scene began (the first file downloaded in a run, say).
class RaisedCue final : public Behaviour {
public:
    std::string key;
    std::function<void()> then;

    void start() override;
    void update() override;

private:
    int from_ = 0;
};

// Reveals the rewarded-video button once a video is ready.
class AdCheck final : public Behaviour {
public:
    Ref<SceneObject> UnitsRewardButton;

    void start() override;
    Routine Check();
};

// The one link to the advertising network; the first one made outlives every scene.
class AppodealManager final : public Behaviour {
public:
    static bool isCreated;
    // The application key: a setting of the game (--ad-key, ARCFLIP_AD_KEY).
    static std::string appKey;
    static constexpr const char* kExampleKey = "5c07e1d3a9f2486b0e3d7c51a8b2f69d04e7c3a15b8d2f60";
    static constexpr int kTypes = AdNetwork::kInterstitial + AdNetwork::kRewardedVideo;

    void awake() override;
    void start() override;

    static void ShowRewardAd();
    static void TryShowAd();
    // Called by the network, on whatever thread it likes.
    static void OnRewardedVideoFinished(const AdEvent& event);
    static void OnInitializationFinished(const AdEvent& event);

private:
    bool duplicate_ = false;
};

}  // namespace af
