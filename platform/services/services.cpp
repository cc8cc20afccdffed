#include "platform/services/services.h"

#include "platform/core/current.h"

namespace af {

namespace {

class NoServices final : public GameServices {
public:
    void setDebugLog(bool) override {}
    void activate() override {}
    void authenticateSilently(SignInResult result) override {
        // Calling an empty std::function throws, so a caller that wants no answer may pass none.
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

}  // namespace

GameServices& GameServices::current() {
    GameServices* s = Current<GameServices>::get();
    return s ? *s : gNone;
}
void GameServices::setCurrent(GameServices* client) { Current<GameServices>::install(client); }

}  // namespace af
