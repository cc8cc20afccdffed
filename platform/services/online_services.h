#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/background.h"
#include "platform/core/engine.h"
#include "platform/services/http_transport.h"
#include "platform/services/leaderboard_view.h"
#include "platform/services/report_queue.h"
#include "platform/services/services.h"

struct sqlite3;

namespace af {

// The online game-services client: signs in to arcflip-server with this save's device id,
// sends scores with the recording of their run and achievement progress, and shows the
// server's board with real players, the player's rank and WATCH on kept recordings.
// Reports wait in the save (services_outbox) until delivered, across launches; a delivery
// whose answer was lost is sent again under the same id and counts once.
class OnlineServices final : public GameServices, public Subsystem, private BackgroundWork::Client {
public:
    struct Options {
        std::string url;  // e.g. http://127.0.0.1:8080
        std::string databasePath = ":memory:";
        std::string playerName;  // empty: the server names the player
        std::function<bool()> english;
        // On the main thread: the board shown (and a score goes to when its run has no
        // recording), given the game's leaderboard id.
        std::function<std::string(const std::string& leaderboardId)> board;
        // On the main thread when a score is reported: the recording of the run it came
        // from and that run's board; false when there is none.
        std::function<bool(std::int64_t score, std::string& board, std::string& bytes)> recording;
        // On the main thread: play a record's recording, kept in the file given.
        std::function<void(const std::string& path)> watch;
        std::string watchFile;  // where a watched recording is written
        float retrySeconds = 2;
    };

    OnlineServices(Engine& engine, Options options);
    ~OnlineServices() override;
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    void setDebugLog(bool on) override;
    void activate() override;
    void authenticateSilently(SignInResult result) override;
    void authenticate(SignInResult result) override;
    void reportScore(std::int64_t score, const std::string& board, Done done) override;
    void reportProgress(const std::string& achievement, double percent, Done done) override;
    void showLeaderboard() override;

    void gatherInput(Engine& engine) override;

    bool leaderboardShown() const { return view_.shown(); }

private:
    enum class Command { SignIn, Report, Leaderboard, Watch };
    struct Job {
        Command command = Command::SignIn;
        SignInResult signIn;
        Done done;
        ReportQueue::Report report;
        std::string board;
        std::string player;
    };
    // What the exchange in flight is for.
    enum class Step { None, SignIn, Deliver, Top, Around, Recording };

    void post(Job job);
    bool due() const override;
    void runDue(std::unique_lock<std::mutex>& lock) override;
    void begin() override;
    void end() override;
    // With the lock held: starts the next exchange, if any; false when there is none.
    bool startNext();
    void finish(const HttpTransport::Response& answer, std::unique_lock<std::mutex>& lock);
    void handle(Step step, const HttpTransport::Response& answer, std::unique_lock<std::mutex>& lock);
    void send(Step step, HttpTransport::Request request);
    std::string deviceId();
    void log(std::string line) const;

    Engine& engine_;
    Options options_;
    std::mutex mutex_;
    std::deque<Job> jobs_;
    double clock_ = 0;
    std::atomic<bool> debugLog_{false};
    std::unique_ptr<HttpTransport> http_;
    std::unique_ptr<BackgroundWork> work_;

    // The work's only.
    sqlite3* db_ = nullptr;
    ReportQueue queue_;
    std::unordered_map<std::string, Done> waiting_;
    std::deque<SignInResult> signInWaiting_;
    std::string device_, token_;
    bool signedIn_ = false;
    bool signInWanted_ = false;
    Step step_ = Step::None;
    double retryAt_ = 0;
    ReportQueue::Report delivering_;
    bool inFlight_ = false;
    bool answered_ = false;      // the transport has an answer to take
    std::string wantBoard_;      // a board to show
    std::string lastBoard_;      // the board last reported to
    std::string board_;          // the board being read for the screen
    std::string topBody_;        // its top records, while the player's own are read
    std::string watchBoard_, watchPlayer_;  // a record to watch

    // Main thread only.
    LeaderboardView view_;
};

}  // namespace af
