/*
 * Shows and pays units, which live in one saved number, keys::kUnitCount. UnitCount polls it each
 * frame, RewardSystem adds one-time rewards, and AppodealManager adds the rounded score when a
 * rewarded video finishes. A one-time reward starts in Rewarding::SetReward, which passes its id
 * and amount to RewardSystem and then asks for the achievement.
 */
#include "loadout/units.h"

#include "loadout/ad_hooks.h"
#include "loadout/services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/text.h"
#include "platform/store/store.h"
#include "state/keys.h"
#include "state/score.h"

namespace af {

bool AppodealManager::isCreated = false;
std::string AppodealManager::appKey = AppodealManager::kExampleKey;

namespace {
constexpr float kCheckEvery = 1;
constexpr const char* kRewardPlacement = "UnitsReward";
constexpr const char* kLosingPlacement = "InterstitialLosing";
}  // namespace

void UnitCount::awake() {
    if (SceneObject* s = spinner.get()) s->setActive(true);
    if (!CountTxt.get()) CountTxt = object().get<Text>();
}

void UnitCount::update() {
    Text* t = CountTxt.get();
    const float units = prefs().get(keys::kUnitCount);
    if (units != 0) {
        // Only a change builds a new text.
        if (t && (!shownOnce_ || units != shown_ || t->text.empty())) t->text = formatFloat(units);
        shown_ = units;
        shownOnce_ = true;
        return;
    }
    // Zero hides the spinner for good as far as this class goes: awake is the one place that shows
    // it.
    if (SceneObject* s = spinner.get(); s && s->activeSelf()) s->setActive(false);
    if (t && !t->text.empty()) t->text.clear();
    shownOnce_ = false;
}

void RewardSystem::Rewarding(int RewardId, float RewardCost) {
    Store& s = prefs();
    const keys::ComposedInt key = keys::rewardedKey(RewardId);
    // A non-zero flag under this id means already paid, so a repeat ends before the popup and the
    // payment.
    if (s.getInt(key) != 0) return;
    if (SceneObject* p = popup.get()) p->setActive(true);
    s.setInt(key, 1);
    s.set(keys::kUnitCount, s.get(keys::kUnitCount) + RewardCost);
    if (Text* t = text.get()) t->text = formatFloat(RewardCost) + "x";
}

void RewardSystem::Reward_ended() { startRoutine(closeLater()); }

Routine RewardSystem::closeLater() {
    co_await waitSeconds{kCloseDelay};
    if (SceneObject* p = popup.get()) p->setActive(false);
}

void Rewarding::awake() { achievment = object().get<Achievment>(); }

void Rewarding::SetReward() {
    if (RewardSystem* r = rewardSystem.get()) r->Rewarding(rewardID, rewardAmount);
    if (Achievment* a = achievment.get()) a->GetAchievment();
}

void RaisedCue::start() { from_ = prefs().getInt(key); }

void RaisedCue::update() {
    // The mark stays at its starting value: from 3, a drop to 2 and a return to 3 do nothing, and
    // 4 fires.
    if (prefs().getInt(key) <= from_) return;
    // Switched off before the call, so the cue is already spent whatever `then` does.
    setEnabled(false);
    if (then) then();
}

void AdCheck::start() { startRoutine(Check()); }

Routine AdCheck::Check() {
    for (;;) {
        co_await waitSeconds{kCheckEvery};
        // Looked up again after each wait, because the button may be gone by then. The routine
        // ends at the first reveal and does not hide the button again.
        SceneObject* button = UnitsRewardButton.get();
        if (button && AdNetwork::current().isLoaded(AdNetwork::kRewardedVideo)) {
            button->setActive(true);
            co_return;
        }
    }
}

void AppodealManager::awake() {
    if (isCreated) {
        duplicate_ = true;
        engine().destroy(object());
        return;
    }
    engine().keepAlive(object());
    isCreated = true;
}

void AppodealManager::start() {
    // A duplicate has only asked for its destruction in awake; should start still run, this keeps
    // it from initialising the network again.
    if (duplicate_) return;
    AdNetwork& ads = AdNetwork::current();
    // The handlers are registered before initialize, so that no early notice is missed.
    ads.onRewardedVideoFinished(&AppodealManager::OnRewardedVideoFinished);
    ads.onInitializationFinished(&AppodealManager::OnInitializationFinished);
    ads.initialize(appKey, kTypes);
}

// Starting the video pays nothing; the payment waits for the finished notice.
void AppodealManager::ShowRewardAd() { AdNetwork::current().show(AdNetwork::kStyleRewardedVideo, kRewardPlacement); }

void AppodealManager::TryShowAd() {
    AdNetwork& ads = AdNetwork::current();
    if (ads.isLoaded(AdNetwork::kInterstitial)) ads.show(AdNetwork::kStyleInterstitial, kLosingPlacement);
}

void AppodealManager::OnRewardedVideoFinished(const AdEvent&) {
    // The store belongs to the main thread: the payment is carried over to it.
    mainThread().post([] {
        // The score is read when this task runs, not when the video ended. With 40 units, a
        // rounded score of 12 leaves 52.
        Store& s = prefs();
        s.set(keys::kUnitCount, s.get(keys::kUnitCount) + roundScore(s.get(keys::kScore)));
        Log::write("Reward got!");
    });
}

void AppodealManager::OnInitializationFinished(const AdEvent&) {}

namespace ads {
void TryShowAd() { AppodealManager::TryShowAd(); }
void ShowRewardAd() { AppodealManager::ShowRewardAd(); }
}  // namespace ads

}  // namespace af
