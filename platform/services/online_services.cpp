/*
 * Calls from the game become jobs in a queue, and the background work turns them into HTTP
 * exchanges, one in flight at a time. The transport's callback only sets a flag and wakes the
 * work; runDue then takes the answer, handle acts on it by the step it was sent for, and startNext
 * picks what follows. Jobs, clock and flags are shared under mutex_, while screens, sign-in
 * results and log lines are posted back to the main thread, where gatherInput runs them. Reports
 * go through the queue in the save and leave it only after a final answer, so a lost connection or
 * an expired session delays them.
 */
#include "platform/services/online_services.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

#include "platform/core/base64.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"

namespace af {

using nlohmann::json;

namespace {

// Callers run on the background work as well as the main thread, so the line is posted and gets
// written when gatherInput runs the pending tasks.
void logLine(std::string line) {
    mainThread().post([line = std::move(line)] { Log::write(line); });
}

// A member of an answer, or null: what the server sends is not trusted to be whole.
const json& member(const json& j, const char* key) {
    // Static because a reference to it is returned: it has to outlive the call. Callers can chain
    // is_string() or is_array() on a missing key, and a loop over it runs zero times.
    static const json none;
    if (!j.is_object()) return none;
    auto it = j.find(key);
    return it == j.end() ? none : *it;
}

// The server's own words for a refusal.
std::string reason(const HttpTransport::Response& a) {
    // Status 0 means there was no HTTP answer at all, so the transport's own error text is the
    // only thing to report.
    if (a.status == 0) return a.error;
    // With exceptions switched off, a body that is not JSON gives a discarded value. It is not an
    // object, so the plain status is returned.
    const json j = json::parse(a.body, nullptr, false);
    if (j.is_object() && j.contains("message") && member(j, "message").is_string())
        return std::to_string(a.status) + " " + member(j, "message").get<std::string>();
    return "status " + std::to_string(a.status);
}

// Percent-encodes one path segment byte by byte: "a b/c" becomes "a%20b%2Fc". Without it a slash
// in a board or player id would split the path. The unsigned char matters: a negative char from
// UTF-8 text would be invalid for isalnum and would index outside the digits.
std::string encode(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            static const char* d = "0123456789ABCDEF";
            out += {'%', d[c >> 4], d[c & 15]};
        }
    }
    return out;
}

}  // namespace

// Trailing slashes are cut from the URL because request paths begin with one. The transport is
// made before the work, so its callback has to check work_ for null; the work comes last, when
// everything it uses exists.
OnlineServices::OnlineServices(Engine& engine, Options options)
    : engine_(engine), options_(std::move(options)), view_(engine, options_.english) {
    while (!options_.url.empty() && options_.url.back() == '/') options_.url.pop_back();
    engine_.addSubsystem(this);
    http_ = HttpTransport::make([this] {
        {
            std::lock_guard lock(mutex_);
            answered_ = true;
        }
        if (work_) work_->wake();
    });
    work_ = std::make_unique<BackgroundWork>(mutex_, static_cast<BackgroundWork::Client&>(*this));
}

OnlineServices::~OnlineServices() {
    // The order counts. The work stops first because it uses http_; the transport goes next, while
    // work_ still exists for its callback to wake; then the posted tasks are cleared, since some
    // of them capture this.
    work_->stop();
    http_.reset();
    engine_.removeSubsystem(this);
    mainThread().clear();
    if (&GameServices::current() == this) GameServices::setCurrent(nullptr);
}

void OnlineServices::setDebugLog(bool on) { debugLog_.store(on); }
void OnlineServices::activate() {}

void OnlineServices::log(std::string line) const {
    if (debugLog_.load()) logLine(std::move(line));
}

// Does the same as authenticate: a Job's default command is SignIn, so only the callback has to be
// filled in.
void OnlineServices::authenticateSilently(SignInResult result) {
    Job j;
    j.signIn = std::move(result);
    post(std::move(j));
}

void OnlineServices::authenticate(SignInResult result) {
    Job j;
    j.signIn = std::move(result);
    post(std::move(j));
}

// Runs the board and recording callbacks here, on the caller's thread, before the job is posted.
// The target is first the mapped board; a recording that names its own board replaces it, and one
// with an empty board name leaves the mapped one in place.
void OnlineServices::reportScore(std::int64_t score, const std::string& board, Done done) {
    Job j;
    j.command = Command::Report;
    j.report.kind = ReportQueue::Kind::Score;
    j.report.target = options_.board ? options_.board(board) : board;
    j.report.score = score;
    std::string runBoard;
    if (options_.recording && options_.recording(score, runBoard, j.report.recording) && !runBoard.empty())
        j.report.target = runBoard;
    j.done = std::move(done);
    post(std::move(j));
}

void OnlineServices::reportProgress(const std::string& achievement, double percent, Done done) {
    Job j;
    j.command = Command::Report;
    j.report.kind = ReportQueue::Kind::Progress;
    j.report.target = achievement;
    j.report.percent = percent;
    j.done = std::move(done);
    post(std::move(j));
}

// Does nothing while the board is already on screen. An empty board in the job is settled later,
// in runDue, where the board last reported to is known.
void OnlineServices::showLeaderboard() {
    if (view_.shown()) return;
    Job j;
    j.command = Command::Leaderboard;
    j.board = options_.board ? options_.board({}) : std::string();
    post(std::move(j));
}

void OnlineServices::post(Job job) {
    {
        // The lock covers only the push and is released before wake, so the woken work does not
        // have to wait for it.
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    work_->wake();
}

void OnlineServices::gatherInput(Engine& engine) {
    {
        std::lock_guard lock(mutex_);
        // The background work reads this copy of the time for its retries and does not touch the
        // engine. Unscaled time keeps retries going while the game's time is slowed or paused.
        clock_ = engine.time().unscaledTime;
    }
    work_->frame();
    mainThread().runPending();
}

void OnlineServices::begin() {
    // The comma chain runs only if the open succeeded, and it puts the settings in force before
    // queue_.open sends the first statement. The busy timeout lets a statement wait up to 2000 ms
    // for another connection's lock on the same file instead of failing at once.
    if (sqlite3_open_v2(options_.databasePath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        (sqlite3_busy_timeout(db_, 2000), sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr),
         sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr), !queue_.open(db_))) {
        // SQLite can hand back a handle even when the open fails. It supplies the message here and
        // must still be closed; closing a null handle does nothing.
        logLine("services: cannot keep reports in " + options_.databasePath + ": " +
                (db_ ? sqlite3_errmsg(db_) : "out of memory") + "; they go only while this game runs");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        queue_.open(nullptr);
    }
    std::lock_guard lock(mutex_);
    device_ = deviceId();
}

// The reports are pushed before the connection closes, as the queue writes through it. Their Done
// callbacks are not called, and the other kinds of job are dropped.
void OnlineServices::end() {
    // Reports asked for as the game closes are kept for the next launch, not dropped.
    for (Job& job : jobs_)
        if (job.command == Command::Report) queue_.push(job.report);
    jobs_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Reads the id stored in the save, or makes and stores one: "dev-" and 32 hex digits, 36
// characters. Without a database nothing can be stored, so each call makes a new id.
std::string OnlineServices::deviceId() {
    // The save's own device id: the account on the server is this save's.
    std::string id;
    if (db_) {
        sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS services_device (id TEXT NOT NULL)", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, "SELECT id FROM services_device LIMIT 1", -1, &s, nullptr);
        if (s && sqlite3_step(s) == SQLITE_ROW) id = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    if (!id.empty()) return id;
    id = "dev-" + newReportId();
    if (db_) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO services_device (id) VALUES (?)", -1, &s, nullptr);
        if (s) {
            sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(s);
        }
        sqlite3_finalize(s);
    }
    return id;
}

// Jobs and answers are due even during an exchange, but a new exchange has to wait for the one in
// flight. The last conditions mirror those in startNext and must change together with them: a case
// missing here would not be reported as due, though startNext could serve it.
bool OnlineServices::due() const {
    if (!jobs_.empty() || answered_) return true;
    if (inFlight_) return false;
    return signInWanted_ || !wantBoard_.empty() || !watchPlayer_.empty() ||
           (signedIn_ && !token_.empty() && queue_.size() > 0 && clock_ >= retryAt_);
}

// Takes a request with a bare path and puts the server's URL in front. The lock is held here and
// the transport's callback locks the same mutex, so the callback must not run from inside start on
// this thread.
void OnlineServices::send(Step step, HttpTransport::Request request) {
    step_ = step;
    inFlight_ = true;
    request.url = options_.url + request.url;
    http_->start(std::move(request));
}

// Each turn does one thing and starts over: first an answer, then one job, and only then a new
// exchange. Starting over matters because callbacks run with the lock released, so jobs may have
// been added meanwhile.
void OnlineServices::runDue(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        if (answered_) {
            answered_ = false;
            if (std::optional<HttpTransport::Response> a = http_->take()) {
                // Cleared before finish, because handling an answer may itself start the next
                // exchange and set it again.
                inFlight_ = false;
                finish(*a, lock);
            }
            continue;
        }
        if (!jobs_.empty()) {
            Job j = std::move(jobs_.front());
            jobs_.pop_front();
            switch (j.command) {
                case Command::SignIn:
                    // Sign-in requests are gathered, so several of them share one exchange and its
                    // answer is given to all that wait by then.
                    signInWaiting_.push_back(std::move(j.signIn));
                    signInWanted_ = true;
                    break;
                case Command::Report:
                    if (!queue_.push(j.report)) {
                        logLine("services: the save refused a report; it is lost");
                        // The callback may report again, which locks the mutex in post; calling it
                        // with the lock held would deadlock. It runs on the background work's
                        // thread, not posted to the main one.
                        lock.unlock();
                        if (j.done) j.done(false);
                        lock.lock();
                        break;
                    }
                    // push has just filled in the id, so this must come after it. Reports left
                    // from an earlier launch have no entry here, and their delivery calls nobody.
                    if (j.done) waiting_[j.report.id] = std::move(j.done);
                    if (j.report.kind == ReportQueue::Kind::Score) lastBoard_ = j.report.target;
                    retryAt_ = 0;  // a fresh report tries at once
                    break;
                case Command::Leaderboard:
                    // Without a board of its own: the one last reported to.
                    if (signedIn_) wantBoard_ = j.board.empty() ? lastBoard_ : j.board;
                    if (signedIn_ && wantBoard_.empty()) logLine("services: no board to show yet");
                    break;
                case Command::Watch:
                    watchBoard_ = j.board;
                    watchPlayer_ = j.player;
                    break;
            }
            continue;
        }
        if (inFlight_ || !startNext()) return;
    }
}

// Order of importance: sign-in, the board to show, the recording to watch, then one queued report.
// True means that something was done and the loop should go round again, even if nothing was sent.
bool OnlineServices::startNext() {
    if (signInWanted_) {
        signInWanted_ = false;
        if (signedIn_ && !token_.empty()) {
            // Already signed in: the answer needs no exchange.
            std::deque<SignInResult> waiting;
            waiting.swap(signInWaiting_);
            for (auto& w : waiting) mainThread().post([w] {
                if (w) w(kSignedIn);
            });
            return true;
        }
        json body{{"device", device_}};
        if (!options_.playerName.empty()) body["name"] = options_.playerName;
        send(Step::SignIn, {"POST", "/v1/signin", body.dump(), {}});
        return true;
    }
    if (!wantBoard_.empty()) {
        // The board is copied because two exchanges need it, while wantBoard_ is freed to take
        // another request in the meantime.
        board_ = wantBoard_;
        wantBoard_.clear();
        send(Step::Top, {"GET", "/v1/boards/" + encode(board_) + "?top=10", {}, {}});
        return true;
    }
    if (!watchPlayer_.empty()) {
        send(Step::Recording,
             {"GET", "/v1/boards/" + encode(watchBoard_) + "/recordings/" + encode(watchPlayer_), {}, {}});
        watchPlayer_.clear();
        return true;
    }
    // After a 401 signedIn_ stays true but the token is empty; checking both holds deliveries back
    // until the new sign-in has brought a token.
    if (signedIn_ && !token_.empty() && queue_.size() > 0 && clock_ >= retryAt_) {
        std::vector<ReportQueue::Report> next = queue_.oldest(1);
        if (next.empty()) return false;
        // Kept as a copy until the answer comes: handle needs its id to remove the row and its
        // kind and target for the log. The row itself stays in the save, so closing the game
        // during the exchange does not lose the report.
        delivering_ = std::move(next.front());
        json body{{"report", delivering_.id}};
        std::string path;
        if (delivering_.kind == ReportQueue::Kind::Score) {
            path = "/v1/scores";
            body["board"] = delivering_.target;
            body["score"] = delivering_.score;
            // A recording is raw bytes, which a JSON string cannot carry as they are, hence
            // base64.
            body["recording"] = base64Encode(delivering_.recording);
        } else {
            path = "/v1/achievements";
            body["achievement"] = delivering_.target;
            body["percent"] = delivering_.percent;
        }
        send(Step::Deliver, {"POST", path, body.dump(), token_});
        return true;
    }
    return false;
}

void OnlineServices::finish(const HttpTransport::Response& a, std::unique_lock<std::mutex>& lock) {
    // The step is taken and reset before handle runs, because handle sets step_ anew when the top
    // of a board is followed by the second read.
    const Step step = step_;
    step_ = Step::None;
    try {
        handle(step, a, lock);
    } catch (const json::exception& e) {
        // An answer of the wrong shape: nothing is shown, and a report stays queued.
        logLine(std::string("services: the server's answer could not be read: ") + e.what());
        if (step == Step::Deliver) retryAt_ = clock_ + options_.retrySeconds;
    }
}

void OnlineServices::handle(Step step, const HttpTransport::Response& a, std::unique_lock<std::mutex>& lock) {
    switch (step) {
        case Step::None: return;
        case Step::SignIn: {
            // Success needs status 200 and a string token together. Any other answer clears the
            // token, and each waiting caller is told of the failure.
            const json j = json::parse(a.body, nullptr, false);
            const bool ok = a.status == 200 && j.is_object() && j.contains("token") && member(j, "token").is_string();
            signedIn_ = ok;
            token_ = ok ? member(j, "token").get<std::string>() : std::string();
            if (ok)
                log("services: signed in as " + j.value("name", std::string()));
            else
                logLine("services: sign-in failed: " + reason(a));
            std::deque<SignInResult> waiting;
            waiting.swap(signInWaiting_);
            for (auto& w : waiting) mainThread().post([w, ok] {
                if (w) w(ok ? kSignedIn : kInternalError);
            });
            // A delay left from an earlier failed delivery no longer applies, so queued reports
            // can go right after the sign-in.
            retryAt_ = 0;
            return;
        }
        case Step::Deliver: {
            const bool score = delivering_.kind == ReportQueue::Kind::Score;
            const std::string what = score ? "score " + std::to_string(delivering_.score) : "achievement " + delivering_.target;
            if (a.status == 401) {
                // The session ran out: sign in again with the device, then deliver.
                token_.clear();
                signInWanted_ = true;
                return;
            }
            // No answer, too many requests and server errors are temporary: the report stays in
            // the queue. With clock_ at 100 and retrySeconds at 2, due() holds deliveries back
            // until clock_ reaches 102.
            if (a.status == 0 || a.status == 429 || a.status >= 500) {
                log("services: " + what + " not delivered yet (" + reason(a) + "); retrying");
                retryAt_ = clock_ + options_.retrySeconds;
                return;
            }
            // 202: the server has it and replays it; its verdict shows on the board.
            const bool kept = a.status == 200 || a.status == 202;
            // A refusal (a recording that does not replay to its score) is final: sent again
            // it would be refused again.
            if (kept)
                log("services: " + what + " kept");
            else
                logLine("services: " + what + " refused: " + reason(a));
            queue_.remove(delivering_.id);
            Done done;
            // The callback is moved out of the map before the lock is released, so it is called
            // once and no iterator into waiting_ is held meanwhile.
            if (auto it = waiting_.find(delivering_.id); it != waiting_.end()) {
                done = std::move(it->second);
                waiting_.erase(it);
            }
            if (done) {
                lock.unlock();
                done(kept);
                lock.lock();
            }
            return;
        }
        case Step::Top:
            if (a.status != 200) {
                logLine("services: the board could not be read: " + reason(a));
                return;
            }
            // The top records wait here while a second exchange reads the records around the
            // player. That one carries the token, as the server has to know whose rank is asked
            // for. inFlight_ was cleared by runDue and must be set again, or startNext would send
            // another request beside it.
            topBody_ = a.body;
            step_ = Step::Around;
            inFlight_ = true;
            http_->start({"GET", options_.url + "/v1/boards/" + encode(board_) + "/around?n=2", {}, token_});
            return;
        // A failed or unreadable second answer does not stop the board: ownRank stays 0, the top
        // records are still shown, and the caption says there is no record yet.
        case Step::Around: {
            const json top = json::parse(topBody_, nullptr, false);
            const json mine = json::parse(a.body, nullptr, false);
            std::vector<LeaderboardView::Row> rows;
            long long ownRank = 0;
            std::string ownId;
            if (a.status == 200 && mine.is_object() && member(mine, "rank").is_number_integer()) {
                ownRank = member(mine, "rank");
                // The player's own id is taken from the entry with their rank. Rows are then
                // marked as own by this id, in the top list as well as in the near one.
                for (const json& e : member(mine, "entries"))
                    if (e.is_object() && e.value("rank", 0LL) == ownRank) ownId = e.value("player", std::string());
            }
            // A missing field takes its default, but one of the wrong type makes value() throw;
            // finish catches that and no board is shown.
            auto row = [&](const json& e) {
                LeaderboardView::Row r;
                if (!e.is_object()) return r;
                r.rank = e.value("rank", 0LL);
                r.name = e.value("name", std::string());
                r.score = e.value("score", std::int64_t{0});
                r.player = e.value("player", std::string());
                r.watch = e.value("watch", false);
                r.own = !ownId.empty() && r.player == ownId;
                return r;
            };
            if (top.is_object() && member(top, "entries").is_array())
                for (const json& e : member(top, "entries")) rows.push_back(row(e));
            // Below the top ten: the player and the records around them.
            if (ownRank > static_cast<long long>(rows.size()) && member(mine, "entries").is_array()) {
                // With ten top rows and the player at rank 57, near holds ranks 56, 57 and 58; the
                // top is cut to seven rows and the three are added, ten in all.
                std::vector<LeaderboardView::Row> near;
                for (const json& e : member(mine, "entries"))
                    if (e.is_object() && std::abs(e.value("rank", 0LL) - ownRank) <= 1) near.push_back(row(e));
                while (!rows.empty() && rows.size() + near.size() > 10) rows.pop_back();
                // Skips ranks the list already has. With three top rows and near ranks 3, 4 and 5,
                // rank 3 is dropped; 4 is added as the list has 3 rows, then 5 as it has 4.
                for (auto& r : near)
                    if (r.rank > static_cast<long long>(rows.size())) rows.push_back(std::move(r));
            }
            const long long players = top.is_object() ? top.value("players", 0LL) : 0;
            const bool english = !options_.english || options_.english();
            std::string caption = ownRank > 0 ? (english ? "YOUR RANK: " : "ТВОЁ МЕСТО: ") + std::to_string(ownRank) +
                                                    (english ? " OF " : " ИЗ ") + std::to_string(players)
                                              : (english ? "NO RECORD OF YOURS YET" : "У ТЕБЯ ПОКА НЕТ РЕКОРДА");
            const std::string board = board_;
            // The view belongs to the main thread, so the task gets its own rows, caption and
            // board; board_ may name another board by the time it runs.
            mainThread().post([this, rows = std::move(rows), caption, board] {
                std::function<void(const LeaderboardView::Row&)> watch;
                if (options_.watch)
                    watch = [this, board](const LeaderboardView::Row& r) {
                        // Choosing a record happens on the main thread, while watchBoard_ and
                        // watchPlayer_ belong to the work, so the choice goes back as a job.
                        Job j;
                        j.command = Command::Watch;
                        j.board = board;
                        j.player = r.player;
                        post(std::move(j));
                    };
                view_.show(rows, caption, std::move(watch));
            });
            return;
        }
        case Step::Recording: {
            const json j = json::parse(a.body, nullptr, false);
            if (a.status != 200 || !j.is_object() || !member(j, "recording").is_string()) {
                logLine("services: the recording could not be fetched: " + reason(a));
                return;
            }
            bool whole = false;
            const std::string bytes = base64Decode(member(j, "recording").get<std::string>(), whole);
            if (!whole) {
                logLine("services: the recording the server sent is not base64");
                return;
            }
            const std::string path = options_.watchFile;
            // Each recording replaces the one before it in the same file. The file is closed
            // before the check, since buffered bytes may fail to be written only then, and the
            // player is given the path after that.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
            out.close();
            if (!out) {
                logLine("services: the recording could not be written to " + path);
                return;
            }
            mainThread().post([this, path] {
                if (options_.watch) options_.watch(path);
            });
            return;
        }
    }
}

}  // namespace af
