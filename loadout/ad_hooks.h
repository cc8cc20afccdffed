#pragma once

// Where the run asks for advertisements; the advertising manager answers.
namespace af::ads {

// Shows an interstitial if one is ready; returns at once either way.
void TryShowAd();
// Offers a rewarded video; the manager pays for a finished one itself.
void ShowRewardAd();

}  // namespace af::ads
