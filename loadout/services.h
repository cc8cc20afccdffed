#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace af {

class SceneObject;

// Signs in at creation, greys the leaderboard button when that fails, and opens the
// leaderboard (or signs in by hand) when the button is pressed.
class SignIn final : public Behaviour {
public:
    Ref<SceneObject> Leaderboard;  // carries the Image whose colour shows the connection
    bool isConnected = false;
    Color GrayColor{0.45f, 0.45f, 0.45f, 1};

    void awake() override;

    void SignInGooglePlay();
    void OnSignInResult(int status);
    void OpenLeaderBoard();

private:
    // The client may answer on its own thread; the answer is handled on the main thread,
    // and only while this behaviour still exists.
    void authenticate(bool silently);
};

// Submits the last run's score at creation.
class LeaderBoardUpdate final : public Behaviour {
public:
    std::string leaderboardId;

    void awake() override;
};

// Unlocks one achievement when asked.
class Achievment final : public Behaviour {
public:
    std::string AchevmentID;

    void GetAchievment();
};

}  // namespace af
