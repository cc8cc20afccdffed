/*
 * Answers the score service's requests: handle splits the path, picks a route, checks the bearer
 * token where the route needs a player, and turns StoreUnavailable into a 503. Writes and report
 * lookups go to the primary pool; boards, recordings and achievement lists start from the read
 * pool. A score passes through two stages: submitScore stores the report with a 202 answer and
 * queues its recording, then verifyNext replays it, has record update the board, and overwrites
 * the stored answer. A report id sent again gets its stored answer, so repeating a report has no
 * second effect.
 */
#include "server/api.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/base64.h"
#include "server/names.h"
#include "server/schema.h"

namespace srv {

using af::base64Decode;
using af::base64Encode;

using nlohmann::json;

namespace {

// The largest score submitScore takes, 2147483647. The bad_score message spells the number out, so
// the two must change together.
constexpr std::int64_t kMaxScore = std::numeric_limits<std::int32_t>::max();

Response ok(const json& j) { return {200, j.dump()}; }

// A 503 that asks the client to come back after 1. It serves both a store that cannot be reached
// and a lost race between two requests, since sending the same request again is the right response
// to either.
Response unavailable(const std::string& why) {
    Response r = errorResponse(503, "store_unavailable", why);
    r.retryAfter = 1;
    return r;
}

bool parseBody(const Request& r, json& body, Response& refusal) {
    // With exceptions switched off, bad JSON comes back as a discarded value instead of a throw.
    // Arrays, numbers and bare strings are refused as well, because the field helpers look members
    // up by name and need an object.
    body = json::parse(r.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        refusal = errorResponse(400, "malformed_body", "the body must be a JSON object");
        return false;
    }
    return true;
}

// A string member, or a refusal naming it.
bool stringField(const json& body, const char* name, std::string& out, Response& refusal) {
    auto it = body.find(name);
    if (it == body.end() || !it->is_string()) {
        refusal = errorResponse(400, "malformed_body", std::string("\"") + name + "\" must be a string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Keeps two refusals apart: a missing or non-string member is malformed_body, while a string of
// the wrong shape is bad_id. On failure out may already hold the rejected text, so callers must
// stop on false.
bool idField(const json& body, const char* name, std::string& out, Response& refusal) {
    if (!stringField(body, name, out, refusal)) return false;
    if (!validId(out)) {
        refusal = errorResponse(400, "bad_id", std::string("\"") + name + "\" must be 1 to 64 of A-Z a-z 0-9 _ . -");
        return false;
    }
    return true;
}

// Whole number in a query parameter within [lo, hi], else the fallback.
int queryInt(const Request& r, const char* name, int fallback, int lo, int hi) {
    auto it = r.query.find(name);
    if (it == r.query.end()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    // The whole value has to be a number: both "" and "12abc" give the fallback.
    if (end == it->second.c_str() || *end) return fallback;
    // A number outside the range moves to the nearest bound and does not use the fallback. With
    // bounds 1 and 100, "500" gives 100 and "-3" gives 1.
    return static_cast<int>(std::clamp<long>(v, lo, hi));
}

// Splits "/a/b/c" into its pieces.
std::vector<std::string> pieces(const std::string& path) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < path.size()) {
        // Slashes are skipped one at a time, so repeated and trailing ones leave no empty piece:
        // "/v1//scores/" gives "v1" and "scores". An empty path or "/" gives no pieces, which
        // handle must test before it reads the first.
        if (path[i] == '/') {
            ++i;
            continue;
        }
        const std::size_t j = path.find('/', i);
        out.push_back(path.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j;
    }
    return out;
}

// Reads columns by position, so the order here and in kEntryColumns must stay the same. The rank
// comes from the caller because the query does not select it. PostgreSQL writes a true boolean as
// "t", hence the test for watch.
json entry(const Rows& rows, int i, long long rank) {
    return {{"rank", rank},
            {"player", rows.text(i, 0)},
            {"name", rows.text(i, 1)},
            {"score", rows.integer(i, 2)},
            {"reachedAt", rows.integer(i, 3)},
            {"watch", rows.text(i, 4) == "t"}};
}

// The columns `entry` reads, from services_best b joined with its recording r.
constexpr const char* kEntryColumns =
    "b.player_id, b.name, b.score, (EXTRACT(EPOCH FROM b.reached_at) * 1000)::BIGINT, r.player_id IS NOT NULL";
// The left join keeps records whose recording has been dropped: they still appear on the board,
// with watch false. Joining on both board and player stops a recording from another board
// matching.
constexpr const char* kEntryFrom =
    " FROM services_best b LEFT JOIN services_recordings r ON r.board = b.board AND r.player_id = b.player_id ";

// A transaction that rolls back unless committed.
class Transaction {
public:
    // Declare it after the connection's lease. Locals are destroyed in reverse order, so the
    // rollback then runs while the connection is still held.
    explicit Transaction(Connection& db) : db_(db) { db_.exec("BEGIN"); }
    ~Transaction() {
        // A ROLLBACK that fails is swallowed, since an exception leaving a destructor would end
        // the program, and this one often runs while another exception is already passing through.
        if (open_) try {
                db_.exec("ROLLBACK");
            } catch (...) {
            }
    }
    void commit() {
        db_.exec("COMMIT");
        // Cleared only after COMMIT has succeeded; if COMMIT throws, the destructor still tries to
        // roll back.
        open_ = false;
    }

private:
    Connection& db_;
    bool open_ = true;
};

}  // namespace

// Whole seconds since the Unix epoch, the unit of token checks and expiresAt. The reachedAt and
// unlockedAt values in answers are milliseconds instead.
std::int64_t unixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Api::Api(Pool& primary, Pool& reads, Tokens& tokens, Verifier& verifier, Options options)
    : primary_(primary), reads_(reads), tokens_(tokens), verifier_(verifier), options_(options) {}

// Routes are matched on the number of pieces as well as their text, so a longer path does not fall
// into a shorter route. In the conditional returns authorise runs first and fills player before
// the handler reads it; when it fails, the refusal it wrote is the answer.
Response Api::handle(const Request& r) {
    try {
        const std::vector<std::string> p = pieces(r.path);
        if (p.empty() || p[0] != "v1") return errorResponse(404, "not_found", "no such route: " + r.path);
        const bool get = r.method == "GET", post = r.method == "POST";
        std::string player;
        Response refusal;
        if (p.size() == 2 && p[1] == "health" && get) {
            // Health asks the primary for its schema version, so it answers ok only when the store
            // does. An empty version table reports 0.
            auto db = primary_.lease();
            Rows v = db->exec("SELECT COALESCE(MAX(version), 0) FROM services_schema");
            return ok({{"ok", true}, {"schema", v.integer(0, 0)}});
        }
        if (p.size() == 2 && p[1] == "signin" && post) return signIn(r);
        if (p.size() == 2 && p[1] == "refresh" && post) return refresh(r);
        if (p.size() == 2 && p[1] == "scores" && post)
            return authorise(r, player, refusal) ? submitScore(r, player) : refusal;
        if (p.size() == 3 && p[1] == "scores" && get) {
            if (!validId(p[2])) return errorResponse(400, "bad_id", "a report id is 1 to 64 of A-Z a-z 0-9 _ . -");
            return authorise(r, player, refusal) ? reportAnswer(player, p[2]) : refusal;
        }
        // The last figure is replay cost per minute of recorded play: 3000 ms spent on 120 seconds
        // gives 3000 / (120 / 60) = 1500. Before the first replay there are no seconds to divide
        // by, so it is 0.
        if (p.size() == 2 && p[1] == "stats" && get) {
            const VerifyStats v = verifyStats();
            return ok({{"verified", v.runs},
                       {"verifyMs", v.ms},
                       {"verifiedSeconds", v.seconds},
                       {"verifyMsPerRunMinute", v.seconds > 0 ? v.ms / (v.seconds / 60) : 0.0}});
        }
        if (p.size() == 2 && p[1] == "achievements") {
            if (post) return authorise(r, player, refusal) ? reportAchievement(r, player) : refusal;
            if (get) {
                // The caller's own progress when signed in; the unlock percents for anyone.
                if (!r.authorization.empty() && !authorise(r, player, refusal)) return refusal;
                // Without an Authorization header player stays empty, which achievements takes as
                // an anonymous caller. A header with a bad or expired token is refused, not
                // treated as anonymous.
                return achievements(player);
            }
        }
        if (p.size() >= 3 && p[1] == "boards" && get) {
            if (!validId(p[2])) return errorResponse(400, "bad_id", "a board is 1 to 64 of A-Z a-z 0-9 _ . -");
            if (p.size() == 3) return top(r, p[2]);
            if (p.size() == 4 && p[3] == "around")
                return authorise(r, player, refusal) ? around(r, p[2], player) : refusal;
            if (p.size() == 5 && p[3] == "recordings") {
                if (!validId(p[4])) return errorResponse(400, "bad_id", "no such player");
                return recording(p[2], p[4]);
            }
        }
        // GET and POST without a matching route get 404, even where the path exists for the other
        // method, as with GET /v1/signin. Any other method, such as PUT, gets 405.
        return errorResponse(get || post ? 404 : 405, get || post ? "not_found" : "method_not_allowed",
                             "no such route: " + r.method + " " + r.path);
    } catch (const StoreUnavailable& e) {
        return unavailable(e.what());
    }
}

// Writes player only for a valid token and refusal only on failure. An expired token has its own
// error code, so a client can tell that it should sign in again.
bool Api::authorise(const Request& r, std::string& player, Response& refusal) {
    const std::string prefix = "Bearer ";
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix. It is case-sensitive and includes the space.
    if (r.authorization.rfind(prefix, 0) != 0) {
        refusal = errorResponse(401, "no_token", "sign in first: Authorization: Bearer TOKEN");
        return false;
    }
    Tokens::Claims claims;
    switch (tokens_.check(r.authorization.substr(prefix.size()), unixSeconds(), claims)) {
        case Tokens::Check::Valid: player = claims.player; return true;
        case Tokens::Check::Expired:
            refusal = errorResponse(401, "token_expired", "the session has expired; sign in again");
            return false;
        case Tokens::Check::Forged: break;
    }
    refusal = errorResponse(401, "bad_token", "the token is not one this service issued");
    return false;
}

// Finds the account for a device or creates one, then issues a token. The input is checked in full
// before a connection is leased, so a malformed request does not occupy one.
Response Api::signIn(const Request& r) {
    json body;
    Response refusal;
    if (!parseBody(r, body, refusal)) return refusal;
    std::string device, name;
    if (!stringField(body, "device", device, refusal)) return refusal;
    const bool deviceShape = device.size() >= 16 && device.size() <= 128 &&
                             std::all_of(device.begin(), device.end(), [](char c) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char can hold for bytes above 127.
                                 return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
                             });
    if (!deviceShape)
        return errorResponse(400, "bad_device", "a device id is 16 to 128 of A-Z a-z 0-9 _ . -");
    const bool named = body.contains("name");
    if (named) {
        if (!stringField(body, "name", name, refusal)) return refusal;
        if (std::string why = displayNameProblem(name); !why.empty()) return errorResponse(400, "bad_name", why);
    }
    // The device id is the account's only credential: the store keeps its hash.
    const std::string hash = sha256Hex(device);
    auto db = primary_.lease();
    Transaction t(*db);
    Rows found = db->exec("SELECT d.player_id FROM services_devices d WHERE d.device_hash = $1", {hash});
    std::string player;
    if (found.size() == 1) {
        player = found.text(0, 0);
        // A known device renames its account only when the request carries a name; signing in
        // without one leaves the stored name alone.
        if (named) db->exec("UPDATE services_players SET name = $2 WHERE id = $1", {player, name});
    } else {
        player = randomHex(16);
        // The default name takes the first six characters of the new id: an id starting "3fa90c"
        // gives "Player-3fa90c".
        if (!named) name = "Player-" + player.substr(0, 6);
        db->exec("INSERT INTO services_players (id, name, created_at) VALUES ($1, $2, now())", {player, name});
        Rows claimed = db->exec(
            "INSERT INTO services_devices (device_hash, player_id) VALUES ($1, $2) ON CONFLICT (device_hash) DO NOTHING "
            "RETURNING player_id",
            {hash, player});
        // Another sign-in claimed the device after the lookup above. Returning without a commit
        // rolls back the player row just inserted, so no account is left without a device, and a
        // retry finds the winner's account.
        if (claimed.size() == 0) return unavailable("a sign-in of the same device ran at the same time; retry");
    }
    // Read back from the store because a known device that sent no name leaves the local one
    // empty.
    Rows n = db->exec("SELECT name FROM services_players WHERE id = $1", {player});
    t.commit();
    const std::int64_t now = unixSeconds();
    return ok({{"token", tokens_.issue(player, now)},
               {"player", player},
               {"name", n.size() ? n.text(0, 0) : name},
               {"expiresAt", now + tokens_.lifetime()}});
}

// Trades a token that is still valid for one with a full lifetime. An expired token fails in
// authorise, so that client has to go through signIn.
Response Api::refresh(const Request& r) {
    std::string player;
    Response refusal;
    if (!authorise(r, player, refusal)) return refusal;
    const std::int64_t now = unixSeconds();
    return ok({{"token", tokens_.issue(player, now)}, {"player", player}, {"expiresAt", now + tokens_.lifetime()}});
}

// Looks up the stored status and body of a report and replays them as they were. The key includes
// the player, so the same report id from two players names two separate reports. Callers often
// pass their refusal as answer, which then holds a normal reply.
bool Api::answered(Connection& db, const std::string& player, const std::string& report, Response& answer) {
    Rows prior = db.exec("SELECT status, answer FROM services_reports WHERE player_id = $1 AND report_id = $2",
                         {player, report});
    if (prior.size() == 0) return false;
    answer = {static_cast<int>(prior.integer(0, 0)), prior.text(0, 1)};
    return true;
}

Response Api::submitScore(const Request& r, const std::string& player) {
    json body;
    Response refusal;
    if (!parseBody(r, body, refusal)) return refusal;
    std::string report, board, recording64;
    if (!idField(body, "report", report, refusal) || !idField(body, "board", board, refusal)) return refusal;
    // The type is tested before the value is read, since reading a non-number would throw.
    // Unsigned values too large for 64 signed bits turn negative on conversion and fail the lower
    // bound.
    if (!body.contains("score") || !body["score"].is_number_integer() || body["score"].get<std::int64_t>() < 0 ||
        body["score"].get<std::int64_t>() > kMaxScore)
        return errorResponse(400, "bad_score", "\"score\" must be a whole number from 0 to 2147483647");
    const std::int64_t score = body["score"];
    if (!stringField(body, "recording", recording64, refusal)) return refusal;
    bool decoded = false;
    const std::string recording = base64Decode(recording64, decoded);
    if (!decoded || recording.empty())
        return errorResponse(400, "bad_recording", "\"recording\" must be the run's recording in base64");

    auto db = primary_.lease();
    // A quick way out for a repeated report. It does not settle a race: two requests can both pass
    // here, and the insert below decides between them.
    if (answered(*db, player, report, refusal)) return refusal;
    // Acknowledged once stored: the replay follows in the workers, and the report's answer
    // (GET /v1/scores/REPORT) becomes the verdict.
    const Response accepted{202, json{{"accepted", true}, {"report", report}, {"state", "verifying"}}.dump()};
    Transaction t(*db);
    // The conflict clause lets one request per player and report id through. The loser gets no row
    // back and answers with what the winner stored.
    Rows fresh = db->exec(
        "INSERT INTO services_reports (player_id, report_id, kind, status, answer, received_at) "
        "VALUES ($1, $2, 'score', 202, $3, now()) ON CONFLICT (player_id, report_id) DO NOTHING RETURNING report_id",
        {player, report, accepted.body});
    if (fresh.size() == 0) {
        t.commit();
        if (answered(*db, player, report, refusal)) return refusal;
        return unavailable("the report is being answered; retry");
    }
    // Queued in the same transaction as the report, so a worker never sees one without the other,
    // and a 202 is not sent for a replay that was not stored.
    db->exec(
        "INSERT INTO services_pending (player_id, report_id, board, score, recording, received_at) "
        "VALUES ($1, $2, $3, $4, $5, now())",
        {player, report, board, std::to_string(score), byteaParam(recording)});
    t.commit();
    return accepted;
}

// Gives the 202 body while the replay waits and the verdict once verifyNext has replaced it.
// Another player's report id looks the same as an unknown one.
Response Api::reportAnswer(const std::string& player, const std::string& report) {
    auto db = primary_.lease();
    Response answer;
    if (answered(*db, player, report, answer)) return answer;
    return errorResponse(404, "no_report", "no report of yours has that id");
}

// Handles at most one queued score. SKIP LOCKED lets several workers call this at once, each
// taking a different row. The board change, the report's answer and the removal from the queue
// commit together, so a crash midway leaves the job queued and the board untouched.
Api::Pending Api::verifyNext() {
    auto db = primary_.lease();
    Transaction t(*db);
    // The row stays locked while its replay runs: a server that dies meanwhile lets it go.
    Rows job = db->exec(
        "SELECT player_id, report_id, board, score, recording FROM services_pending "
        "ORDER BY received_at LIMIT 1 FOR UPDATE SKIP LOCKED");
    if (job.size() == 0) {
        t.commit();
        return Pending::None;
    }
    const std::string player = job.text(0, 0), report = job.text(0, 1), board = job.text(0, 2);
    const std::int64_t score = job.integer(0, 3);
    const std::string recording = job.bytes(0, 4);
    const Verifier::Result v = verifier_.verify(recording);
    if (v.outcome == Verifier::Outcome::Busy || v.outcome == Verifier::Outcome::Failed) {
        // The server's own trouble, not the recording's: it waits for a later try.
        if (!v.what.empty()) std::fprintf(stderr, "arcflip-server: a replay failed: %s\n", v.what.c_str());
        // Leaving without a commit rolls back and frees the row, so the job stays queued with its
        // received_at and the report keeps its 202 answer.
        return Pending::Failed;
    }
    Response answer;
    // A recording that does not replay, or replays to another board or score, is a final verdict:
    // the 422 is stored as the report's answer and the job leaves the queue.
    if (v.outcome != Verifier::Outcome::Verified) {
        answer = errorResponse(422, "not_verified",
                               std::string("the recording does not replay (") + outcomeName(v.outcome) + ")" +
                                   (v.what.empty() ? "" : ": " + v.what));
    } else if (v.scene != board || v.score != score) {
        answer = errorResponse(422, "not_reproduced",
                               "the recording replays to " + std::to_string(v.score) + " on " + v.scene + ", not " +
                                   std::to_string(score) + " on " + board);
    } else {
        answer = record(*db, player, board, score, recording);
        // The body from record is parsed again so that the fields known only here can be added
        // before it is stored.
        json a = json::parse(answer.body);
        a["report"] = report;
        a["verifyMs"] = std::lround(v.elapsedMs);
        a["seconds"] = v.seconds;
        answer.body = a.dump();
    }
    db->exec("UPDATE services_reports SET status = $3, answer = $4 WHERE player_id = $1 AND report_id = $2",
             {player, report, std::to_string(answer.status), answer.body});
    db->exec("DELETE FROM services_pending WHERE player_id = $1 AND report_id = $2", {player, report});
    t.commit();
    {
        // Added after the commit, so rolled-back jobs do not count. Replays that ended in a 422 do
        // count, since they took time as well. The lock keeps the three totals consistent for
        // verifyStats.
        std::lock_guard lock(statsMutex_);
        verifyMs_ += v.elapsedMs;
        verifiedSeconds_ += v.seconds;
        ++verified_;
    }
    return Pending::Done;
}

// Runs inside the caller's transaction and commits nothing itself. It raises the player's best if
// the score beats it, stores that run's recording, works out the rank and trims recordings beyond
// the kept number.
Response Api::record(Connection& db, const std::string& player, const std::string& board, std::int64_t score,
                     const std::string& recording) {
    Rows name = db.exec("SELECT name FROM services_players WHERE id = $1", {player});
    const std::string shown = name.size() ? name.text(0, 0) : "Player";
    // An equal or lower score changes nothing and returns no row, so a tie keeps its earlier time
    // and recording. A first score is inserted and counts as improved. The time is
    // clock_timestamp() because now() would give the transaction's start, before the replay ran.
    Rows up = db.exec(
        "INSERT INTO services_best AS b (board, player_id, name, score, reached_at) "
        "VALUES ($1, $2, $3, $4, clock_timestamp()) ON CONFLICT (board, player_id) DO UPDATE SET "
        "score = excluded.score, reached_at = excluded.reached_at, name = excluded.name "
        "WHERE excluded.score > b.score RETURNING b.score",
        {board, player, shown, std::to_string(score)});
    const bool improved = up.size() == 1;
    if (improved)
        db.exec(
            "INSERT INTO services_recordings (board, player_id, data) VALUES ($1, $2, $3) "
            "ON CONFLICT (board, player_id) DO UPDATE SET data = excluded.data",
            {board, player, byteaParam(recording)});
    Rows mine = db.exec("SELECT score, reached_at FROM services_best WHERE board = $1 AND player_id = $2",
                        {board, player});
    // Rank is one more than the number of records ahead: higher scores, then equal ones reached
    // earlier, then the smaller player id. With 900, an earlier 700 and this 700, two are ahead
    // and the rank is 3. The time is passed back as the store's own text, so no precision is lost
    // in comparing.
    Rows rank = db.exec(
        "SELECT COUNT(*) + 1 FROM services_best WHERE board = $1 AND "
        "(score > $2 OR (score = $2 AND (reached_at, player_id) < ($3::timestamptz, $4)))",
        {board, mine.text(0, 0), mine.text(0, 1), player});
    // Only the board's best keep their recordings.
    Rows edge = db.exec(
        "SELECT score, reached_at, player_id FROM services_best WHERE board = $1 "
        "ORDER BY score DESC, reached_at, player_id OFFSET $2 LIMIT 1",
        {board, std::to_string(options_.keptRecordings - 1)});
    if (edge.size() == 1)
        db.exec(
            "DELETE FROM services_recordings r USING services_best b WHERE r.board = $1 AND b.board = $1 AND "
            "b.player_id = r.player_id AND "
            "(b.score < $2 OR (b.score = $2 AND (b.reached_at, b.player_id) > ($3::timestamptz, $4)))",
            {board, edge.text(0, 0), edge.text(0, 1), edge.text(0, 2)});
    // The score is this run's and best is the stored record, so they differ when the run did not
    // improve on it.
    return ok({{"recorded", true},
               {"board", board},
               {"score", score},
               {"best", mine.integer(0, 0)},
               {"improved", improved},
               {"rank", rank.integer(0, 0)}});
}

Api::VerifyStats Api::verifyStats() {
    std::lock_guard lock(statsMutex_);
    return {verified_, verifyMs_, verifiedSeconds_};
}

// The query is a lambda over a pool so that the same read can run again on the primary. Its order
// must match the rank rule in record, or the ranks counted here from 1 would disagree with the
// ones given there.
Response Api::top(const Request& r, const std::string& board) {
    const int n = queryInt(r, "top", 10, 1, options_.topLimit);
    auto read = [&](Pool& pool) {
        auto db = pool.lease();
        Rows rows = db->exec(std::string("SELECT ") + kEntryColumns + kEntryFrom +
                                 "WHERE b.board = $1 ORDER BY b.score DESC, b.reached_at, b.player_id LIMIT $2",
                             {board, std::to_string(n)});
        Rows count = db->exec("SELECT COUNT(*) FROM services_best WHERE board = $1", {board});
        json entries = json::array();
        for (int i = 0; i < rows.size(); ++i) entries.push_back(entry(rows, i, i + 1));
        return ok({{"board", board}, {"players", count.integer(0, 0)}, {"entries", entries}});
    };
    try {
        return read(reads_);
    } catch (const StoreUnavailable&) {
        return read(primary_);  // the standby is down: the primary answers
    }
}

// Shows up to n records on each side of the player's own, with n from 0 to 50. A player without a
// record on the board gets a null rank and no entries.
Response Api::around(const Request& r, const std::string& board, const std::string& player) {
    const int n = queryInt(r, "n", 5, 0, 50);
    auto read = [&](Pool& pool) {
        auto db = pool.lease();
        Rows mine = db->exec("SELECT score, reached_at FROM services_best WHERE board = $1 AND player_id = $2",
                             {board, player});
        if (mine.size() == 0) return ok({{"board", board}, {"rank", nullptr}, {"entries", json::array()}});
        const std::string s = mine.text(0, 0), at = mine.text(0, 1);
        Rows rank = db->exec(
            "SELECT COUNT(*) + 1 FROM services_best WHERE board = $1 AND "
            "(score > $2 OR (score = $2 AND (reached_at, player_id) < ($3::timestamptz, $4)))",
            {board, s, at, player});
        const long long own = rank.integer(0, 0);
        // Sorted in reverse board order so that the limit keeps the nearest records above, not the
        // top of the board.
        Rows above = db->exec(std::string("SELECT ") + kEntryColumns + kEntryFrom +
                                  "WHERE b.board = $1 AND (b.score > $2 OR (b.score = $2 AND "
                                  "(b.reached_at, b.player_id) < ($3::timestamptz, $4))) "
                                  "ORDER BY b.score, b.reached_at DESC, b.player_id DESC LIMIT $5",
                              {board, s, at, player, std::to_string(n)});
        Rows self = db->exec(std::string("SELECT ") + kEntryColumns + kEntryFrom +
                                 "WHERE b.board = $1 AND b.player_id = $2",
                             {board, player});
        Rows below = db->exec(std::string("SELECT ") + kEntryColumns + kEntryFrom +
                                  "WHERE b.board = $1 AND (b.score < $2 OR (b.score = $2 AND "
                                  "(b.reached_at, b.player_id) > ($3::timestamptz, $4))) "
                                  "ORDER BY b.score DESC, b.reached_at, b.player_id LIMIT $5",
                              {board, s, at, player, std::to_string(n)});
        json entries = json::array();
        // Walks the nearest-first rows backwards to restore board order. With own rank 10 and
        // three rows, index 2 gets 10 - 1 - 2 = 7, then come 8 and 9; the rows below start at 11.
        for (int i = above.size() - 1; i >= 0; --i) entries.push_back(entry(above, i, own - 1 - i));
        if (self.size()) entries.push_back(entry(self, 0, own));
        for (int i = 0; i < below.size(); ++i) entries.push_back(entry(below, i, own + 1 + i));
        return ok({{"board", board}, {"rank", own}, {"entries", entries}});
    };
    try {
        return read(reads_);
    } catch (const StoreUnavailable&) {
        return read(primary_);
    }
}

// Reads from the read pool alone, so a StoreUnavailable here goes up to handle and becomes a 503.
Response Api::recording(const std::string& board, const std::string& player) {
    auto db = reads_.lease();
    Rows rows = db->exec("SELECT data FROM services_recordings WHERE board = $1 AND player_id = $2", {board, player});
    if (rows.size() == 0) return errorResponse(404, "no_recording", "no recording is kept for this record");
    return ok({{"board", board}, {"player", player}, {"recording", base64Encode(rows.bytes(0, 0))}});
}

Response Api::reportAchievement(const Request& r, const std::string& player) {
    json body;
    Response refusal;
    if (!parseBody(r, body, refusal)) return refusal;
    std::string report, achievement;
    if (!idField(body, "report", report, refusal) || !idField(body, "achievement", achievement, refusal))
        return refusal;
    if (!body.contains("percent") || !body["percent"].is_number() || !std::isfinite(body["percent"].get<double>()))
        return errorResponse(400, "bad_percent", "\"percent\" must be a number");
    // Out-of-range progress is pulled in rather than refused: 150 counts as 100 and so unlocks.
    const double percent = std::clamp(body["percent"].get<double>(), 0.0, 100.0);
    auto db = primary_.lease();
    if (answered(*db, player, report, refusal)) return refusal;
    Transaction t(*db);
    // The row claims the report id with status 0 and an empty answer, filled in before the commit.
    // Other connections see it only once committed, so that placeholder is never served.
    Rows fresh = db->exec(
        "INSERT INTO services_reports (player_id, report_id, kind, status, answer, received_at) "
        "VALUES ($1, $2, 'achievement', 0, '', now()) ON CONFLICT (player_id, report_id) DO NOTHING "
        "RETURNING report_id",
        {player, report});
    if (fresh.size() == 0) {
        t.commit();
        if (answered(*db, player, report, refusal)) return refusal;
        return unavailable("the report is being answered; retry");
    }
    // Progress never goes back; an unlock keeps its first time.
    Rows now = db->exec(
        "INSERT INTO services_achievements AS a (achievement, player_id, percent, unlocked_at) "
        "VALUES ($1, $2, $3::float8, CASE WHEN $3::float8 >= 100 THEN now() END) "
        "ON CONFLICT (achievement, player_id) DO UPDATE SET percent = GREATEST(a.percent, excluded.percent), "
        "unlocked_at = COALESCE(a.unlocked_at, excluded.unlocked_at) "
        "RETURNING percent, unlocked_at IS NOT NULL, (EXTRACT(EPOCH FROM unlocked_at) * 1000)::BIGINT",
        {achievement, player, std::to_string(percent)});
    const Response answer = ok({{"achievement", achievement},
                                {"percent", now.real(0, 0)},
                                {"unlocked", now.text(0, 1) == "t"},
                                {"unlockedAt", now.null(0, 2) ? json(nullptr) : json(now.integer(0, 2))}});
    db->exec("UPDATE services_reports SET status = 200, answer = $3 WHERE player_id = $1 AND report_id = $2",
             {player, report, answer.body});
    t.commit();
    return answer;
}

// An empty player means an anonymous caller. The list covers achievements that have at least one
// progress row, so one nobody has reported is absent.
Response Api::achievements(const std::string& player) {
    auto db = reads_.lease();
    Rows players = db->exec("SELECT COUNT(*) FROM services_players");
    const double total = static_cast<double>(players.integer(0, 0));
    Rows rows = db->exec(
        "SELECT achievement, COUNT(*) FILTER (WHERE unlocked_at IS NOT NULL) FROM services_achievements "
        "GROUP BY achievement ORDER BY achievement");
    json mine = json::object();
    if (!player.empty()) {
        Rows own = db->exec(
            "SELECT achievement, percent, (EXTRACT(EPOCH FROM unlocked_at) * 1000)::BIGINT FROM services_achievements "
            "WHERE player_id = $1",
            {player});
        for (int i = 0; i < own.size(); ++i)
            mine[own.text(i, 0)] = {{"percent", own.real(i, 1)},
                                    {"unlockedAt", own.null(i, 2) ? json(nullptr) : json(own.integer(i, 2))}};
    }
    json list = json::array();
    for (int i = 0; i < rows.size(); ++i) {
        const std::string id = rows.text(i, 0);
        const long long unlocked = rows.integer(i, 1);
        // The percentage is taken over all players, not just those with progress: 25 unlocks among
        // 200 players give 12.5. With no players it is 0, which avoids a division by zero.
        json a = {{"achievement", id},
                  {"unlockedBy", unlocked},
                  {"unlockPercent", total > 0 ? 100.0 * static_cast<double>(unlocked) / total : 0.0}};
        // Signed-in callers get null where they have no progress; for anonymous callers the member
        // is left out altogether.
        if (!player.empty()) a["mine"] = mine.contains(id) ? mine[id] : json(nullptr);
        list.push_back(a);
    }
    return ok({{"players", players.integer(0, 0)}, {"achievements", list}});
}

}  // namespace srv
