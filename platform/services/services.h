#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace af {

// The game-services client as the game uses it: sign-in, a leaderboard and achievements.
// Answers come through callbacks, possibly on the client's own thread.
class GameServices {
public:
    // Sign-in status: 0 success, 1 internal error, 2 cancelled.
    static constexpr int kSignedIn = 0;
    static constexpr int kInternalError = 1;
    static constexpr int kCanceled = 2;

    using SignInResult = std::function<void(int status)>;
    using Done = std::function<void(bool success)>;

    virtual ~GameServices() = default;
    virtual void setDebugLog(bool on) = 0;                                   // 1
    virtual void activate() = 0;                                             // 2
    // 3: instance() below.
    virtual void authenticateSilently(SignInResult result) = 0;              // 4
    virtual void authenticate(SignInResult result) = 0;                      // 5
    virtual void reportScore(std::int64_t score, const std::string& board, Done done) = 0;  // 6
    virtual void reportProgress(const std::string& achievement, double percent, Done done) = 0;  // 7
    virtual void showLeaderboard() = 0;                                      // 8

    // The single client; one that answers every sign-in with an internal error until set.
    static GameServices& current();
    static void setCurrent(GameServices* client);
};

}  // namespace af
