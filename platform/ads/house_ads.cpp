/*
 * Runs a small advertising network inside the game, split between background work that times loads
 * and sends notices and main-thread code that draws the overlay. The main thread posts jobs under
 * mutex_; runDue answers through the ready_ flags and the stored handlers. A show uses up a ready
 * ad, requests the next load and builds the overlay, which afterLateUpdate counts down. A rewarded
 * video that runs its length posts Finished, and that leads to the handler. gatherInput supplies
 * the clock, so loads advance only while frames run.
 */
#include "platform/ads/house_ads.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/render/components.h"
#include "platform/render/overlay.h"

namespace af {

namespace {
constexpr Color kShade{0.02f, 0.03f, 0.06f, 0.96f};
constexpr Color kHeadline{1, 0.82f, 0.3f, 1};
constexpr Color kBody{0.9f, 0.93f, 1, 1};
constexpr Color kDim{0.6f, 0.66f, 0.78f, 1};
// A close button that does not work yet looks it: faded, and counting down.
constexpr float kLockedFade = 0.4f;
const AdText kSponsored{"SPONSORED", "РЕКЛАМА"};
const AdText kClose{"CLOSE", "ЗАКРЫТЬ"};
const AdText kRewardIn{"Reward in ", "Награда через "};
const AdText kRewardEarned{"Reward earned", "Награда получена"};
const AdText kFallback{"Play arcflip", "Играй в arcflip"};
}  // namespace

HouseAds::HouseAds(Engine& engine, Options options) : engine_(engine), options_(std::move(options)) {
    engine_.addSubsystem(this);
    // Created last, when every member that the work reads is already initialised.
    work_ = std::make_unique<BackgroundWork>(mutex_, static_cast<BackgroundWork::Client&>(*this));
}

HouseAds::~HouseAds() {
    // The work stops before the main-thread queue is cleared; in the other order a late notice
    // could post a task after the clearing.
    work_->stop();
    engine_.removeSubsystem(this);
    // What the worker handed over refers to this client.
    mainThread().clear();
    // A network installed in place of this one is left alone.
    if (&AdNetwork::current() == this) AdNetwork::setCurrent(nullptr);
}

void HouseAds::onRewardedVideoFinished(Notice handler) {
    std::lock_guard lock(mutex_);
    finished_ = std::move(handler);
}

void HouseAds::onInitializationFinished(Notice handler) {
    std::lock_guard lock(mutex_);
    initialized_ = std::move(handler);
}

void HouseAds::initialize(const std::string& appKey, int typeMask) {
    if (!options_.enabled) return;
    // With a malformed key no job is posted, so no load begins and isLoaded stays false.
    if (!validAdKey(appKey)) {
        Log::write("ads: the application key " + maskedAdKey(appKey) + " is not 48 hexadecimal digits; no ads");
        return;
    }
    (void)typeMask;  // house ads load both kinds whatever is asked
    post({Command::Initialize});
}

bool HouseAds::isLoaded(int type) const {
    if (type != kInterstitial && type != kRewardedVideo) return false;
    return ready_[static_cast<std::size_t>(slot(type))].load();
}

bool HouseAds::show(int style, const std::string& placement) {
    const int type = style == kStyleRewardedVideo ? kRewardedVideo : style == kStyleInterstitial ? kInterstitial : 0;
    // Tested before the ready flag is touched, so a refused show does not use up a loaded ad.
    if (type == 0 || overlayShown()) return false;
    // The exchange tests and claims the ad in one step; the flag stays false until the next load
    // is due.
    if (!ready_[static_cast<std::size_t>(slot(type))].exchange(false)) return false;
    Log::write("ads: showing " + std::string(type == kRewardedVideo ? "a rewarded video" : "an interstitial") +
               " for " + placement);
    post({Command::Shown, type});
    buildOverlay(type);
    return true;
}

bool HouseAds::overlayShown() const { return overlay_.get() != nullptr; }

void HouseAds::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    work_->wake();
}

bool HouseAds::due() const {
    // Reads the shared state without locking, so the caller must hold mutex_. A negative dueAt_
    // means that no load is pending.
    return !jobs_.empty() || (dueAt_[0] >= 0 && clock_ >= dueAt_[0]) || (dueAt_[1] >= 0 && clock_ >= dueAt_[1]);
}

// The lock is held on entry and again on return, but is released around each notice. Loads that
// are due are marked ready before the jobs are taken.
void HouseAds::runDue(std::unique_lock<std::mutex>& lock) {
    for (std::size_t i = 0; i < dueAt_.size(); ++i)
        if (dueAt_[i] >= 0 && clock_ >= dueAt_[i]) {
            dueAt_[i] = -1;
            ready_[i].store(true);
        }
    while (!jobs_.empty()) {
        const Job job = jobs_.front();
        jobs_.pop_front();
        Notice notice;
        switch (job.command) {
            case Command::Initialize:
                // A second initialisation neither restarts the load times nor repeats the notice.
                if (workInitialized_) break;
                workInitialized_ = true;
                dueAt_ = {clock_ + options_.loadSeconds, clock_ + options_.loadSeconds};
                initializations_.fetch_add(1);
                notice = initialized_;
                break;
            // With the clock at 10 and a load time of 2, the next ad of this kind is due at 12,
            // even if the present one is still open.
            case Command::Shown: dueAt_[static_cast<std::size_t>(slot(job.type))] = clock_ + options_.loadSeconds; break;
            case Command::Finished: notice = finished_; break;
        }
        if (notice) {
            // Notices are called from the work, without the lock, as a network would.
            lock.unlock();
            notice(AdEvent{});
            lock.lock();
        }
    }
}

void HouseAds::gatherInput(Engine& engine) {
    {
        std::lock_guard lock(mutex_);
        clock_ = engine.time().unscaledTime;
    }
    // Comes after the clock is set, so the work can see loads that fall due this frame, and after
    // the lock is released, since the work needs it too.
    work_->frame();
    mainThread().runPending();
}

const std::string& HouseAds::say(const AdText& t) const {
    const bool english = !options_.english || options_.english();
    return english || t.russian.empty() ? t.english : t.russian;
}

void HouseAds::buildOverlay(int type) {
    shownType_ = type;
    shownAt_ = engine_.time().unscaledTime;
    paid_ = false;
    lastSecondShown_ = -1;
    // Three promotions appear in the order 0, 1, 2, 0. The empty case must be caught first, as the
    // remainder would divide by zero.
    const AdText& promo = options_.promotions.empty()
                              ? kFallback
                              : options_.promotions[nextPromotion_++ % options_.promotions.size()];
    Engine& e = engine_;
    e.build([&] {
        UiRect& r = overlay::root(e, kOverlayName, {0, 0}, {1, 1}, {}, {});
        SceneObject& o = r.object();
        Image& shade = o.add<Image>();
        shade.color = kShade;
        shade.raycastTarget = true;
        overlay::text(e, "AdSponsored", o, {0.5f, 1}, {0, -60}, {600, 40}, say(kSponsored), 26, kDim);
        overlay::text(e, "AdHeadline", o, {0.5f, 0.5f}, {0, 60}, {1100, 220}, say(promo), 54, kHeadline);
        countdown_ = &overlay::text(e, "AdCountdown", o, {0.5f, 0.5f}, {0, -110}, {800, 50}, "", 34, kBody);
        close_ = &overlay::button(e, kCloseName, o, {1, 1}, {-110, -60}, {180, 70}, say(kClose), 30);
        overlay_ = &o;
    });
    if (Button* c = close_.get()) {
        // A rewarded video can be closed from the start, but closing it early earns nothing: with
        // the overlay gone, afterLateUpdate never posts Finished.
        c->interactable = type == kRewardedVideo;
        c->onClick.push_back([this] { closeOverlay(); });
        closeFill_ = c->object().get<Image>();
        closeLabel_ = c->object().getInChildren<Text>();
        // The normal colours are saved before showLocked fades them, so that they can be restored
        // at the end.
        if (Image* f = closeFill_.get()) closeFillLive_ = f->color;
        if (Text* t = closeLabel_.get()) closeLabelLive_ = t->color;
        if (!c->interactable) showLocked(options_.interstitialLockSeconds);
    }
    engine_.input().setModal(overlay_);
}

void HouseAds::showLocked(double left) {
    Text* label = closeLabel_.get();
    Image* fill = closeFill_.get();
    if (left <= 0) {
        if (label) label->text = say(kClose);
        if (label) label->color = closeLabelLive_;
        if (fill) fill->color = closeFillLive_;
        return;
    }
    // Rounded up: 2.3 seconds left reads 3, and 0 is never shown while the button is locked.
    const int seconds = static_cast<int>(std::ceil(left));
    if (label) {
        label->text = say(kClose) + " " + std::to_string(seconds);
        // Faded from the saved colour, not the current one, so a call each second does not make it
        // fainter and fainter.
        label->color = {closeLabelLive_.r, closeLabelLive_.g, closeLabelLive_.b, closeLabelLive_.a * kLockedFade};
    }
    if (fill) fill->color = {closeFillLive_.r, closeFillLive_.g, closeFillLive_.b, closeFillLive_.a * kLockedFade};
}

void HouseAds::closeOverlay() {
    if (SceneObject* o = overlay_.get()) engine_.destroy(*o);
    // Cleared by hand, so overlayShown() is false at once and another ad can be shown.
    overlay_.reset();
    countdown_.reset();
    close_.reset();
    engine_.input().setModal({});
}

void HouseAds::afterLateUpdate(Engine& engine) {
    if (!overlay_.get()) return;
    const double shown = engine.time().unscaledTime - shownAt_;
    if (shownType_ == kInterstitial) {
        Button* c = close_.get();
        if (!c || c->interactable) return;
        const double left = options_.interstitialLockSeconds - shown;
        const int seconds = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
        // The label is rewritten when the whole second changes. The last change, to 0, makes
        // showLocked restore the normal look in the same frame that the button starts to work.
        if (seconds != lastSecondShown_) {
            lastSecondShown_ = seconds;
            showLocked(left);
        }
        if (left <= 0) c->interactable = true;
        return;
    }
    Text* count = countdown_.get();
    const double left = options_.rewardedSeconds - shown;
    if (left > 0) {
        const int seconds = static_cast<int>(std::ceil(left));
        if (count && seconds != lastSecondShown_) {
            lastSecondShown_ = seconds;
            count->text = say(kRewardIn) + std::to_string(seconds);
        }
        return;
    }
    if (paid_) return;
    // Set before posting, so one show sends one Finished however long the overlay stays open.
    // Closing it afterwards does not withdraw the reward.
    paid_ = true;
    if (count) count->text = say(kRewardEarned);
    post({Command::Finished});
}

}  // namespace af
