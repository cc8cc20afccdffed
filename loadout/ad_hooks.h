#pragma once
#include <functional>

// Where the run asks for advertisements. The advertising manager fills the slots when it
// exists; until then an empty slot does nothing and the run goes on.
namespace af::ads {

// Shows an interstitial if one is ready; returns at once either way.
inline std::function<void()> tryShowAd;
// Offers a rewarded video; the manager pays for a finished one itself.
inline std::function<void()> showRewardAd;

inline void TryShowAd() {
    if (tryShowAd) tryShowAd();
}
inline void ShowRewardAd() {
    if (showRewardAd) showRewardAd();
}

}  // namespace af::ads
