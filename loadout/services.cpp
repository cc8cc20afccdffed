/*
 * Signs the player in to the platform's game services, tints the leaderboard button by the result,
 * submits a score and reports an achievement. Both the silent sign-in at creation and the one
 * started by hand go through authenticate and end in OnSignInResult, which sets isConnected.
 * OpenLeaderBoard reads that flag to choose between showing the board and signing in.
 */
#include "loadout/services.h"

#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/render/components.h"
#include "platform/services/services.h"
#include "platform/store/store.h"
#include "state/keys.h"
#include "state/score.h"

namespace af {

namespace {
constexpr Color kConnected{0, 0, 0, 1};
}  // namespace

void SignIn::awake() { SignInGooglePlay(); }

void SignIn::SignInGooglePlay() {
    GameServices& client = GameServices::current();
    client.setDebugLog(true);
    client.activate();
    authenticate(true);
}

void SignIn::authenticate(bool silently) {
    const Ref<SignIn> self(this);
    auto answer = [self](int status) {
        // The handle is resolved when the task runs, not when the answer comes, since the
        // behaviour may be destroyed between the two.
        mainThread().post([self, status] {
            if (SignIn* s = self.get()) s->OnSignInResult(status);
        });
    };
    GameServices& client = GameServices::current();
    if (silently)
        client.authenticateSilently(answer);
    else
        client.authenticate(answer);
}

void SignIn::OnSignInResult(int status) {
    Image* image = nullptr;
    if (SceneObject* b = Leaderboard.get()) image = b->get<Image>();
    if (status == GameServices::kSignedIn) {
        if (image) image->color = kConnected;
        isConnected = true;
        return;
    }
    isConnected = false;
    if (image) image->color = GrayColor;
}

void SignIn::OpenLeaderBoard() {
    if (isConnected) {
        GameServices::current().showLeaderboard();
        return;
    }
    // This press starts the sign-in without showing the board; that takes another press once
    // isConnected is set.
    GameServices::current().activate();
    authenticate(false);
}

void LeaderBoardUpdate::awake() {
    // NaN compares false with both limits, so the range test needs isfinite beside it to keep NaN
    // from the cast.
    const double rounded = roundScore(prefs().get(keys::kScore));
    // What cannot be a 32-bit whole number is not submitted.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int>::min() ||
        rounded > std::numeric_limits<int>::max())
        return;
    GameServices::current().reportScore(static_cast<std::int64_t>(rounded), leaderboardId, [](bool) {});
}

void Achievment::GetAchievment() {
    Log::write("Achievment got!");
    GameServices::current().reportProgress(AchevmentID, 100.0, [](bool) {});
}

}  // namespace af
