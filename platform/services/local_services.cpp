/*
 * Provides sign-in, scores, achievements and a leaderboard from a local SQLite database, without a
 * network. The public calls only queue a Job under mutex_; runDue() takes the jobs out in order
 * and run() carries them out with the mutex released. Reports go first into a stored queue and
 * reach the score and achievement tables once the player is signed in, so they can wait across
 * launches. Whatever touches the log or the scene is posted to the main thread, where
 * gatherInput() runs it once a frame. gatherInput() also sets the clock that the jobs' due times
 * are measured against.
 */
#include "platform/services/local_services.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/render/components.h"
#include "platform/render/overlay.h"

namespace af {

namespace {

// Rows are stored under this fixed id rather than the player's name, so a changed name keeps its
// scores and achievements.
constexpr const char* kPlayerId = "local";

// Scores get one row per report, and board() picks the best. Achievements get one row per
// achievement and player, which the upsert in apply() relies on; unlocked_at stays null below 100
// percent.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS services_player (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, "
    "created_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS services_scores (board TEXT NOT NULL, player TEXT NOT NULL, "
    "score INTEGER NOT NULL, submitted_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS services_achievements (achievement TEXT NOT NULL, player TEXT NOT NULL, "
    "percent REAL NOT NULL, unlocked_at INTEGER, PRIMARY KEY (achievement, player));";

// The other players of the local board, so that a player has someone to beat.
struct Rival {
    const char* name;
    std::int64_t score;
};
// The order here does not matter, since board() sorts after adding the player.
constexpr Rival kRivals[] = {
    {"NULL_POINTER", 1500}, {"K0DA", 900}, {"ZIKU-07", 600}, {"ARC_RUNNER", 420}, {"PIXEL GHOST", 300},
    {"STATIC", 180},        {"LOOP", 120}, {"BOOTSTRAP", 75}, {"TEMP0", 40},       {"NEWBIE", 10},
};

constexpr Color kRow{0.85f, 0.89f, 0.96f, 1};
constexpr Color kOwnRow{1, 0.82f, 0.3f, 1};
constexpr Color kToastFill{0.1f, 0.14f, 0.22f, 0.94f};

// The log belongs to the main thread: the worker's lines are handed over to it.
void logLine(std::string line) {
    mainThread().post([line = std::move(line)] { Log::write(line); });
}

std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A short statement that is bound, stepped and finalised in one place.
class Statement {
public:
    // When the SQL cannot be prepared s_ stays null: step() then reports SQLITE_ERROR and the
    // destructor's finalize does nothing, so callers need only check the result of step().
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return s_ != nullptr; }
    // Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so a temporary
    // string may be passed.
    Statement& text(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& integer(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Statement& real(int i, double v) {
        sqlite3_bind_double(s_, i, v);
        return *this;
    }
    int step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
    sqlite3_stmt* get() { return s_; }

private:
    sqlite3_stmt* s_ = nullptr;
};

}  // namespace

// view_ reads options_.english because the parameter has been moved from by then, so options_ must
// be declared before view_.
LocalServices::LocalServices(Engine& engine, Options options)
    : engine_(engine), options_(std::move(options)), view_(engine, options_.english) {
    engine_.addSubsystem(this);
    // Made last, so that the worker finds the other members already built.
    work_ = std::make_unique<BackgroundWork>(mutex_, static_cast<BackgroundWork::Client&>(*this));
}

LocalServices::~LocalServices() {
    // Stopped before the rest: a worker still running could post a new closure with `this` after
    // the clear below.
    work_->stop();
    engine_.removeSubsystem(this);
    // What the worker handed over refers to this client.
    mainThread().clear();
    // Only deregisters itself; another client that has since become current is left in place.
    if (&GameServices::current() == this) GameServices::setCurrent(nullptr);
}

void LocalServices::setDebugLog(bool on) { debugLog_.store(on); }

void LocalServices::activate() {}

// Does the same as authenticate(): the answer is held back by signInSeconds and comes from the
// sign-in mode in the options.
void LocalServices::authenticateSilently(SignInResult result) {
    Job j;
    j.command = Command::SignIn;
    j.signIn = std::move(result);
    post(std::move(j), options_.signInSeconds);
}

void LocalServices::authenticate(SignInResult result) {
    Job j;
    j.command = Command::SignIn;
    j.signIn = std::move(result);
    post(std::move(j), options_.signInSeconds);
}

void LocalServices::reportScore(std::int64_t score, const std::string& board, Done done) {
    Job j;
    j.command = Command::Score;
    j.score = score;
    j.id = board;
    j.done = std::move(done);
    post(std::move(j));
}

void LocalServices::reportProgress(const std::string& achievement, double percent, Done done) {
    Job j;
    j.command = Command::Progress;
    j.id = achievement;
    j.percent = percent;
    j.done = std::move(done);
    post(std::move(j));
}

void LocalServices::showLeaderboard() {
    if (leaderboardShown()) return;
    Job j;
    j.command = Command::Leaderboard;
    post(std::move(j));
}

// The due time is the clock of the last frame plus the delay, so delays advance with frames and
// not with the worker's own time.
void LocalServices::post(Job job, float delaySeconds) {
    {
        std::lock_guard lock(mutex_);
        job.due = clock_ + delaySeconds;
        jobs_.push_back(std::move(job));
    }
    work_->wake();
}

void LocalServices::begin() { haveDb_ = openDatabase(); }

void LocalServices::end() {
    // Reports asked for as the game closes are kept for the next launch, not dropped.
    for (Job& job : jobs_)
        if (haveDb_ && (job.command == Command::Score || job.command == Command::Progress)) run(job);
    jobs_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Looks only at the front, so jobs keep their order: behind a sign-in due at 10.5, a score due at
// 10.1 also waits until 10.5.
bool LocalServices::due() const { return !jobs_.empty() && clock_ >= jobs_.front().due; }

// Called with the lock held and returns with it held.
void LocalServices::runDue(std::unique_lock<std::mutex>& lock) {
    while (due()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Released while the job runs, so that the game can go on queueing and a callback may
        // itself call post(). due() is tested again under the lock afterwards.
        lock.unlock();
        // Without a database a sign-in is still answered, a report's callback gets false, and a
        // leaderboard request, which has no callback, is dropped.
        if (haveDb_ || job.command == Command::SignIn) run(job);
        else if (job.done) job.done(false);
        lock.lock();
    }
}

bool LocalServices::openDatabase() {
    if (sqlite3_open_v2(options_.databasePath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // it is null only when memory ran out.
        logLine("services: cannot open " + options_.databasePath + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory") +
                   "; scores and achievements are not kept");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    // Waits up to 2 s for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(db_, 2000);
    // The file is outside input: what its schema names runs with no more rights than plain SQL.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Runs at each open; IF NOT EXISTS leaves existing tables and their rows as they are.
    if (!exec(kSchema) || !queue_.open(db_)) {
        logLine("services: the save file has no room for the services' tables; scores and achievements are not kept");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

bool LocalServices::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    logLine(std::string("services: ") + (message ? message : "the save file refused a write"));
    // SQLite allocates the message, so SQLite must free it; null is accepted.
    sqlite3_free(message);
    return false;
}

// Callbacks are called directly from here, on the thread that runs the job and not through
// mainThread(), so they must not touch the scene.
void LocalServices::run(Job& job) {
    switch (job.command) {
        case Command::SignIn: {
            int status = kSignedIn;
            if (options_.mode == Mode::Offline) status = kInternalError;
            if (options_.mode == Mode::Cancel) status = kCanceled;
            if (status == kSignedIn && db_) {
                // OR IGNORE keeps the row of the first sign-in, with its name and creation time. A
                // failed write is only logged, and the sign-in still succeeds.
                Statement s(db_, "INSERT OR IGNORE INTO services_player (id, name, created_at) VALUES (?, ?, ?)");
                s.text(1, kPlayerId).text(2, options_.playerName).integer(3, unixNow());
                if (s.step() != SQLITE_DONE) logLine("services: the player profile could not be written");
            }
            // A later sign-in that fails also signs the player out, and reports then wait in the
            // queue again.
            signedIn_ = status == kSignedIn;
            if (debugLog_.load()) logLine("services: sign-in answered " + std::to_string(status));
            if (job.signIn) job.signIn(status);
            // Comes after the answer, so the caller learns of the sign-in before the callbacks of
            // older reports run.
            if (signedIn_) deliverQueued();
            return;
        }
        case Command::Score:
        case Command::Progress: {
            ReportQueue::Report r;
            r.kind = job.command == Command::Score ? ReportQueue::Kind::Score : ReportQueue::Kind::Progress;
            r.target = job.id;
            r.score = job.score;
            r.percent = job.percent;
            // Stored before anything else, so a report made while signed out is not lost when the
            // game closes.
            if (!queue_.push(r)) {
                logLine("services: the save file refused a report; it is lost");
                if (job.done) job.done(false);
                return;
            }
            // r.id is read only after push() and ties the callback to the stored report. While
            // signed out the callback waits here until a sign-in delivers the report.
            if (job.done) waiting_[r.id] = std::move(job.done);
            // Delivery starts from the oldest, so a new report also retries those held up before
            // it.
            if (signedIn_) deliverQueued();
            return;
        }
        case Command::Leaderboard: {
            if (!signedIn_) return;
            std::vector<Entry> rows = board(lastBoard_);
            // The rows are moved into the closure, so the main thread reads its own copy and
            // shares nothing with this job.
            mainThread().post([this, rows = std::move(rows)] { buildLeaderboard(rows); });
            return;
        }
    }
}

// Works through the queue in batches of 32: 70 reports take batches of 32, 32 and 6, and an empty
// one ends the loop.
void LocalServices::deliverQueued() {
    for (;;) {
        const std::vector<ReportQueue::Report> batch = queue_.oldest(32);
        if (batch.empty()) return;
        for (const ReportQueue::Report& r : batch) {
            const bool ok = apply(r);
            // A report the save cannot take now stays queued for the next sign-in.
            if (!ok) return;
            // Removed only after it was applied. If the game dies in between, the report is
            // applied again, which changes neither the best score nor the highest percent.
            queue_.remove(r.id);
            // Reports left from an earlier launch have no callback here.
            if (auto it = waiting_.find(r.id); it != waiting_.end()) {
                Done done = std::move(it->second);
                // Erased before the call, so the map no longer holds the entry while the callback
                // runs.
                waiting_.erase(it);
                if (done) done(true);
            }
        }
    }
}

bool LocalServices::apply(const ReportQueue::Report& report) {
    if (report.kind == ReportQueue::Kind::Score) {
        Statement s(db_, "INSERT INTO services_scores (board, player, score, submitted_at) VALUES (?, ?, ?, ?)");
        s.text(1, report.target).text(2, kPlayerId).integer(3, report.score).integer(4, unixNow());
        const bool ok = s.step() == SQLITE_DONE;
        // The leaderboard shows the board of the last score stored in this run.
        if (ok) lastBoard_ = report.target;
        if (debugLog_.load())
            logLine("services: score " + std::to_string(report.score) + (ok ? " kept" : " not kept yet"));
        return ok;
    }
    const double percent = std::clamp(report.percent, 0.0, 100.0);
    Statement before(db_, "SELECT percent FROM services_achievements WHERE achievement = ? AND player = ?");
    before.text(1, report.target).text(2, kPlayerId);
    // No row yet counts as 0 percent.
    const double had = before.step() == SQLITE_ROW ? sqlite3_column_double(before.get(), 0) : 0.0;
    // Progress never goes back; an unlocked achievement stays unlocked.
    const double now = std::max(had, percent);
    // The COALESCE keeps the time already stored, so reporting 100 again does not move the moment
    // of the unlock.
    Statement s(db_,
                "INSERT INTO services_achievements (achievement, player, percent, unlocked_at) "
                "VALUES (?, ?, ?, ?) ON CONFLICT (achievement, player) DO UPDATE SET "
                "percent = excluded.percent, unlocked_at = COALESCE(unlocked_at, excluded.unlocked_at)");
    s.text(1, report.target).text(2, kPlayerId).real(3, now);
    if (now >= 100)
        s.integer(4, unixNow());
    else
        sqlite3_bind_null(s.get(), 4);
    const bool ok = s.step() == SQLITE_DONE;
    // Only the step across 100 shows a toast: going from 80 to 100 does, a second 100 does not.
    if (ok && had < 100 && now >= 100) {
        std::string id = report.target;
        mainThread().post([this, id] { buildToast(id); });
    }
    return ok;
}

std::vector<LocalServices::Entry> LocalServices::board(const std::string& id) {
    std::vector<Entry> rows;
    for (const Rival& r : kRivals) rows.push_back({r.name, r.score, false});
    // With no board known yet, the best score over all boards is taken.
    Statement s(db_,
                id.empty() ? "SELECT MAX(score) FROM services_scores WHERE player = ?"
                           : "SELECT MAX(score) FROM services_scores WHERE player = ? AND board = ?");
    s.text(1, kPlayerId);
    if (!id.empty()) s.text(2, id);
    // MAX() returns a row even when no score matches, with NULL in it; the player is then left off
    // the list.
    if (s.step() == SQLITE_ROW && sqlite3_column_type(s.get(), 0) != SQLITE_NULL)
        rows.push_back({options_.playerName, sqlite3_column_int64(s.get(), 0), true});
    // Stable, and the rivals were added first, so a player with 600 is listed below ZIKU-07 with
    // the same score.
    std::stable_sort(rows.begin(), rows.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    if (rows.size() > kShownEntries) {
        // The player's own entry stays in view even when it is not among the best.
        const auto own = std::find_if(rows.begin(), rows.end(), [](const Entry& e) { return e.own; });
        if (own != rows.end() && own - rows.begin() >= static_cast<long>(kShownEntries)) {
            // Copied before the resize, which destroys the element `own` points to.
            Entry mine = *own;
            rows.resize(kShownEntries - 1);
            rows.push_back(mine);
        } else {
            rows.resize(kShownEntries);
        }
    }
    return rows;
}

void LocalServices::gatherInput(Engine& engine) {
    {
        std::lock_guard lock(mutex_);
        // Unscaled time, so that slowing or pausing the game does not hold up the jobs. The lock
        // is needed because the worker compares due times with this clock.
        clock_ = engine.time().unscaledTime;
    }
    work_->frame();
    mainThread().runPending();
}

bool LocalServices::leaderboardShown() const { return view_.shown(); }

// Passes no caption and no watch callback, so the view has no rank line and no WATCH buttons. If
// two requests were queued before the first was answered, show() ignores the second.
void LocalServices::buildLeaderboard(const std::vector<Entry>& rows) {
    std::vector<LeaderboardView::Row> shown;
    for (std::size_t i = 0; i < rows.size(); ++i)
        shown.push_back({static_cast<long long>(i + 1), rows[i].name, rows[i].score, rows[i].own, false, {}});
    view_.show(shown, {}, {});
}

void LocalServices::buildToast(const std::string& achievement) {
    // Only one toast exists at a time; a new unlock replaces the old one and gets the full display
    // time.
    if (SceneObject* old = toast_.get()) engine_.destroy(*old);
    Engine& e = engine_;
    e.build([&] {
        UiRect& r = overlay::root(e, kToastName, {0.5f, 1}, {0.5f, 1}, {0, -70}, {640, 90}, overlay::kOrder + 10);
        SceneObject& o = r.object();
        Image& fill = o.add<Image>();
        fill.color = kToastFill;
        // Lets clicks through to what lies beneath.
        fill.raycastTarget = false;
        overlay::text(e, "ToastTitle", o, {0.5f, 0.5f}, {0, 18}, {620, 40},
                      view_.say("Achievement unlocked", "Достижение получено"), 28, kOwnRow);
        overlay::text(e, "ToastName", o, {0.5f, 0.5f}, {0, -20}, {620, 36}, achievement, 24, kRow);
        toast_ = &o;
    });
    toastUntil_ = engine_.time().unscaledTime + options_.toastSeconds;
}

void LocalServices::afterLateUpdate(Engine& engine) {
    SceneObject* t = toast_.get();
    // The handle is also empty when the toast was destroyed elsewhere, and there is then nothing
    // to remove.
    if (!t || engine.time().unscaledTime < toastUntil_) return;
    engine.destroy(*t);
    toast_.reset();
}

}  // namespace af
