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
#include "platform/core/handle.h"
#include "platform/services/leaderboard_view.h"
#include "platform/services/report_queue.h"
#include "platform/services/services.h"

struct sqlite3;

namespace af {

class Text;

// The local game-services client: a local player profile, one leaderboard per board
// identifier and achievements, kept in tables of their own in the save file (services_*,
// see the README). It works beside the game (on a thread of its own on the desktop) with
// its own connection to the file and answers from there, as a real client does. Its screens (the leaderboard, the toast of an
// unlocked achievement) are drawn on the main thread.
class LocalServices final : public GameServices, public Subsystem, private BackgroundWork::Client {
public:
    enum class Mode { Online, Offline, Cancel };  // Offline: sign-in fails (1); Cancel: cancelled (2)
    struct Options {
        Mode mode = Mode::Online;
        std::string databasePath = ":memory:";
        float signInSeconds = 0.5f;
        float toastSeconds = 3;
        std::string playerName = "Player";
        std::function<bool()> english;  // the language of the screens; none: English
    };
    struct Entry {
        std::string name;
        std::int64_t score;
        bool own;
    };

    static constexpr const char* kToastName = "AchievementToast";
    static constexpr std::size_t kShownEntries = 10;

    LocalServices(Engine& engine, Options options);
    ~LocalServices() override;
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

    void setDebugLog(bool on) override;
    void activate() override;
    void authenticateSilently(SignInResult result) override;
    void authenticate(SignInResult result) override;
    void reportScore(std::int64_t score, const std::string& board, Done done) override;
    void reportProgress(const std::string& achievement, double percent, Done done) override;
    void showLeaderboard() override;

    void gatherInput(Engine& engine) override;
    void afterLateUpdate(Engine& engine) override;

    bool leaderboardShown() const;

private:
    enum class Command { SignIn, Score, Progress, Leaderboard };
    struct Job {
        Command command = Command::SignIn;
        double due = 0;
        SignInResult signIn;
        Done done;
        std::int64_t score = 0;
        std::string id;
        double percent = 0;
    };
    void post(Job job, float delaySeconds = 0);
    // BackgroundWork::Client
    bool due() const override;
    void runDue(std::unique_lock<std::mutex>& lock) override;
    void begin() override;
    void end() override;
    void run(Job& job);
    // Reports wait in the save until the player is signed in; then they go in order.
    void deliverQueued();
    bool apply(const ReportQueue::Report& report);
    bool openDatabase();
    bool exec(const char* sql);
    std::vector<Entry> board(const std::string& id);
    void buildLeaderboard(const std::vector<Entry>& rows);
    void buildToast(const std::string& achievement);

    Engine& engine_;
    Options options_;

    std::mutex mutex_;
    std::deque<Job> jobs_;
    double clock_ = 0;
    std::atomic<bool> debugLog_{false};
    std::unique_ptr<BackgroundWork> work_;

    // The work's only.
    sqlite3* db_ = nullptr;
    bool haveDb_ = false;
    bool signedIn_ = false;
    std::string lastBoard_;
    ReportQueue queue_;
    std::unordered_map<std::string, Done> waiting_;  // by report id, while this process runs

    // Main thread only.
    LeaderboardView view_;
    Ref<SceneObject> toast_;
    double toastUntil_ = 0;
};

}  // namespace af
