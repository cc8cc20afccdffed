#pragma once
#include <functional>
#include <string>

namespace af {

// What an advertising network tells about a notice; the game reads none of it.
struct AdEvent {
    double amount = 0;
    std::string currency;
};

// The advertising network as the game uses it: two notices, initialisation with the
// application key and the ad types, readiness by type, and showing in a style for a
// placement. Notices may come on the network's own thread.
class AdNetwork {
public:
    using Notice = std::function<void(const AdEvent&)>;

    // Types (asked for readiness, added up into the initialisation mask) and styles.
    static constexpr int kInterstitial = 1;
    static constexpr int kRewardedVideo = 4;
    static constexpr int kStyleInterstitial = 1;
    static constexpr int kStyleRewardedVideo = 32;

    virtual ~AdNetwork() = default;
    virtual void onRewardedVideoFinished(Notice handler) = 0;
    virtual void onInitializationFinished(Notice handler) = 0;
    virtual void initialize(const std::string& appKey, int typeMask) = 0;
    virtual bool isLoaded(int type) const = 0;
    // True when an advertisement went on screen.
    virtual bool show(int style, const std::string& placement) = 0;

    // The network the game talks to; one that never has anything to show until set.
    static AdNetwork& current();
    static void setCurrent(AdNetwork* network);
};

// An application key is 48 lower-case hexadecimal digits.
bool validAdKey(const std::string& key);
// The key as it may appear in a log line: its first four digits and its length.
std::string maskedAdKey(const std::string& key);

}  // namespace af
