#pragma once
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/core/background.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"

namespace af {

class Button;
class Text;
class Image;

// A text in the game's two languages.
struct AdText {
    std::string english, russian;
};

// The local advertising network: house ads that promote the game's own arcs, modules and
// abilities. Once initialised, an interstitial and a rewarded video each become ready
// after a load delay, and again after each show. It works beside the game (on a thread of
// its own on the desktop) and sends its notices from there, as a real network does; only
// the overlay is drawn on the main thread. Its clock is the game's real-time clock, so headless runs see the same
// delays as a player.
class HouseAds final : public AdNetwork, public Subsystem, private BackgroundWork::Client {
public:
    struct Options {
        bool enabled = true;        // off: nothing is ever ready
        float loadSeconds = 2;
        float interstitialLockSeconds = 3;  // before the close button works
        float rewardedSeconds = 5;          // the video's length
        std::vector<AdText> promotions;     // what the ads show, one per show in turn
        std::function<bool()> english;      // the language of the overlay; none: English
    };

    static constexpr const char* kOverlayName = "AdOverlay";
    static constexpr const char* kCloseName = "AdClose";

    HouseAds(Engine& engine, Options options);
    ~HouseAds() override;
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    // AdNetwork; callable from the main thread.
    void onRewardedVideoFinished(Notice handler) override;
    void onInitializationFinished(Notice handler) override;
    void initialize(const std::string& appKey, int typeMask) override;
    bool isLoaded(int type) const override;
    bool show(int style, const std::string& placement) override;

    // Subsystem: the clock and the main-thread handover at the start of a frame, the
    // overlay after the frame's updates.
    void gatherInput(Engine& engine) override;
    void afterLateUpdate(Engine& engine) override;

    bool overlayShown() const;
    int initializations() const { return initializations_.load(); }

private:
    enum class Command { Initialize, Shown, Finished };
    struct Job {
        Command command;
        int type = 0;
    };
    static int slot(int type) { return type == kRewardedVideo ? 1 : 0; }
    void post(Job job);
    // BackgroundWork::Client
    bool due() const override;
    void runDue(std::unique_lock<std::mutex>& lock) override;
    void closeOverlay();
    // The close button while it is locked for `left` more seconds (none: as it works).
    void showLocked(double left);
    void buildOverlay(int type);
    const std::string& say(const AdText& t) const;

    Engine& engine_;
    Options options_;

    // Shared with the work.
    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
    double clock_ = 0;
    Notice finished_, initialized_;
    std::array<std::atomic<bool>, 2> ready_{};
    std::atomic<int> initializations_{0};
    // The work's own, under the lock: when each kind is next ready (-1: not pending).
    std::array<double, 2> dueAt_{-1, -1};
    bool workInitialized_ = false;
    std::unique_ptr<BackgroundWork> work_;

    // Main thread only.
    Ref<SceneObject> overlay_;
    Ref<Text> countdown_;
    Ref<Button> close_;
    Ref<Text> closeLabel_;
    Ref<Image> closeFill_;
    Color closeFillLive_, closeLabelLive_;
    int shownType_ = 0;
    double shownAt_ = 0;
    bool paid_ = false;
    int lastSecondShown_ = -1;
    std::size_t nextPromotion_ = 0;
};

}  // namespace af
