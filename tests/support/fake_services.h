// A game-services client the test answers by hand; current for its lifetime.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/services.h"

namespace af::testing {

// Sign-ins are counted and their callback is held until answer() passes it a status, while scores
// and progress are recorded and confirmed with true before the call returns. Only one callback is
// held, so a second sign-in before an answer replaces the first.
class FakeServices final : public GameServices {
public:
    FakeServices() { GameServices::setCurrent(this); }
    // Leaves no current client at all; one that was current before this object is not put back.
    ~FakeServices() override { GameServices::setCurrent(nullptr); }
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    void setDebugLog(bool on) override { debugLog = on; }
    void activate() override { ++activations; }
    void authenticateSilently(SignInResult r) override {
        ++silentSignIns;
        pending = std::move(r);
    }
    void authenticate(SignInResult r) override {
        ++manualSignIns;
        pending = std::move(r);
    }
    void reportScore(std::int64_t score, const std::string& board, Done done) override {
        scores.push_back({score, board});
        if (done) done(true);
    }
    void reportProgress(const std::string& id, double percent, Done done) override {
        progress.push_back({id, percent});
        if (done) done(true);
    }
    void showLeaderboard() override { ++leaderboards; }

    // Answers the last sign-in.
    void answer(int status) {
        // The exchange empties pending before the callback runs, so a callback that signs in again
        // leaves its new request in place, and a repeated answer does nothing.
        if (pending) std::exchange(pending, nullptr)(status);
    }

    struct Score {
        std::int64_t score;
        std::string board;
    };
    struct Progress {
        std::string id;
        double percent;
    };
    bool debugLog = false;
    int activations = 0, silentSignIns = 0, manualSignIns = 0, leaderboards = 0;
    SignInResult pending;
    std::vector<Score> scores;
    std::vector<Progress> progress;
};

}  // namespace af::testing
