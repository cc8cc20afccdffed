/*
 * Keeps the process-wide game-services client and falls back to a built-in one that reports
 * failure, at once and on the caller's thread, so callers of instance() need no null check.
 */
#include "platform/services/services.h"

namespace af {

namespace {

class NoServices final : public GameServices {
public:
    void setDebugLog(bool) override {}
    void activate() override {}
    void authenticateSilently(SignInResult result) override {
        if (result) result(kInternalError);
    }
    void authenticate(SignInResult result) override {
        if (result) result(kInternalError);
    }
    void reportScore(std::int64_t, const std::string&, Done done) override {
        if (done) done(false);
    }
    void reportProgress(const std::string&, double, Done done) override {
        if (done) done(false);
    }
    void showLeaderboard() override {}
};

NoServices gNone;
// Borrowed, not owned: clear it with setInstance(nullptr) before the client is destroyed.
GameServices* gCurrent = nullptr;

}  // namespace

GameServices& GameServices::instance() { return gCurrent ? *gCurrent : gNone; }
void GameServices::setInstance(GameServices* client) { gCurrent = client; }

}  // namespace af
