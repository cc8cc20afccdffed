/*
 * Supplies the advertising network in use, and checks and shortens application keys. When none is
 * installed, current() returns one that ignores every request and reports nothing loaded, so
 * callers need no null check.
 */
#include "platform/ads/ads.h"

#include "platform/core/current.h"

namespace af {

namespace {

class NoAds final : public AdNetwork {
public:
    void onRewardedVideoFinished(Notice) override {}
    void onInitializationFinished(Notice) override {}
    void initialize(const std::string&, int) override {}
    bool isLoaded(int) const override { return false; }
    bool show(int, const std::string&) override { return false; }
};

NoAds gNoAds;

}  // namespace

AdNetwork& AdNetwork::current() {
    AdNetwork* n = Current<AdNetwork>::get();
    return n ? *n : gNoAds;
}
void AdNetwork::setCurrent(AdNetwork* network) { Current<AdNetwork>::install(network); }

bool validAdKey(const std::string& key) {
    if (key.size() != 48) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string maskedAdKey(const std::string& key) {
    // A short text could be most of a key: then none of it is shown.
    std::string shown;
    for (std::size_t i = 0; key.size() >= 16 && i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        // Control and non-ASCII bytes become '?', so a malformed key cannot upset the log line.
        // The unsigned copy keeps high bytes from comparing as negative.
        shown += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    return "'" + shown + "...' (" + std::to_string(key.size()) + " characters)";
}

}  // namespace af
