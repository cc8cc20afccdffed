#pragma once
#include <functional>

#include "platform/replay/replayer.h"
#include "platform/services/services.h"

namespace af {

// Passes every call to another client and first tells `onScore` of each reported score:
// a run's recording ends at the moment the run reports, and a client that submits the
// score finds the recording finished when its own reportScore is called. While a
// recording is replayed (a demo, a script's replay) its scores and achievements go to the
// replay alone: nothing reaches the real services.
class ScoreWatch final : public GameServices {
public:
    using OnScore = std::function<void(std::int64_t score, const std::string& board)>;
    ScoreWatch(GameServices& inner, OnScore onScore) : inner_(inner), onScore_(std::move(onScore)) {}

    void setDebugLog(bool on) override { inner_.setDebugLog(on); }
    void activate() override { inner_.activate(); }
    void authenticateSilently(SignInResult result) override { inner_.authenticateSilently(std::move(result)); }
    void authenticate(SignInResult result) override { inner_.authenticate(std::move(result)); }
    void reportScore(std::int64_t score, const std::string& board, Done done) override {
        if (Replayer* replay = Replayer::current()) {
            replay->noteScore(score, board);
            if (done) done(false);
            return;
        }
        if (onScore_) onScore_(score, board);
        inner_.reportScore(score, board, std::move(done));
    }
    void reportProgress(const std::string& achievement, double percent, Done done) override {
        if (Replayer::current()) {
            if (done) done(false);
            return;
        }
        inner_.reportProgress(achievement, percent, std::move(done));
    }
    void showLeaderboard() override { inner_.showLeaderboard(); }

private:
    GameServices& inner_;
    OnScore onScore_;
};

}  // namespace af
