/*
 * Keeps reports as rows of a table in the save, so they outlast the process until remove is called
 * for them. The connection is borrowed: open must come first, and the caller closes it. If open
 * fails, db_ is null and the other methods do nothing or return false or an empty list. size_ is
 * counted once in open and then kept in step by push and remove, which spares a query each time
 * the size is asked for.
 */
#include "platform/services/report_queue.h"

#include <sqlite3.h>

#include <chrono>
#include <random>

namespace af {

// Makes 32 hex digits from two 64-bit draws, the lowest four bits first: a draw ending in 0x1a
// begins "a1". The generator is thread_local, so threads need no lock, and each one is seeded from
// the random device and the clock.
std::string newReportId() {
    static thread_local std::mt19937_64 gen([] {
        std::random_device rd;
        return (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }());
    static const char* digits = "0123456789abcdef";
    std::string id(32, '0');
    for (int half = 0; half < 2; ++half) {
        std::uint64_t v = gen();
        for (int i = 0; i < 16; ++i, v >>= 4) id[half * 16 + i] = digits[v & 15];
    }
    return id;
}

bool ReportQueue::open(sqlite3* db) {
    db_ = db;
    // A null connection fails here too, as SQLite refuses it with an error code.
    if (sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS services_outbox (id TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
                     "target TEXT NOT NULL, score INTEGER NOT NULL, percent REAL NOT NULL, recording BLOB, "
                     "created_at INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        db_ = nullptr;
        return false;
    }
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM services_outbox", -1, &s, nullptr);
    // Rows left by an earlier launch are counted, so they become due for delivery without a new
    // report.
    if (s && sqlite3_step(s) == SQLITE_ROW) size_ = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return true;
}

bool ReportQueue::push(Report& r) {
    if (!db_) return false;
    // The new id is written into the caller's report, which is why it is passed by reference: the
    // caller files its callback under this id.
    r.id = newReportId();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_,
                       "INSERT INTO services_outbox (id, kind, target, score, percent, recording, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &s, nullptr);
    if (!s) return false;
    sqlite3_bind_text(s, 1, r.id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, r.kind == Kind::Score ? "score" : "progress", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 3, r.target.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 4, r.score);
    sqlite3_bind_double(s, 5, r.percent);
    sqlite3_bind_blob(s, 6, r.recording.data(), static_cast<int>(r.recording.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 7,
                       std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count());
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    // Counted only once the row is really written, or size() would promise a report that oldest()
    // cannot find.
    if (ok) ++size_;
    return ok;
}

// Goes by rowid, the order of insertion, so a change of the system clock does not reorder reports.
// After A, B and C are pushed and A is removed, oldest(1) gives B. Nothing is deleted here.
std::vector<ReportQueue::Report> ReportQueue::oldest(int count) {
    std::vector<Report> out;
    if (!db_) return out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT id, kind, target, score, percent, recording FROM services_outbox ORDER BY rowid LIMIT ?",
                       -1, &s, nullptr);
    if (!s) return out;
    sqlite3_bind_int(s, 1, count);
    while (sqlite3_step(s) == SQLITE_ROW) {
        Report r;
        // SQLite's column pointers hold only until the next step or finalize, so the values are
        // copied into the report.
        r.id = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        r.kind = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) == "score" ? Kind::Score
                                                                                                 : Kind::Progress;
        r.target = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        r.score = sqlite3_column_int64(s, 3);
        r.percent = sqlite3_column_double(s, 4);
        // SQLite returns null for an empty blob as well as for NULL; both leave the recording
        // empty.
        if (const void* b = sqlite3_column_blob(s, 5))
            r.recording.assign(static_cast<const char*>(b), static_cast<std::size_t>(sqlite3_column_bytes(s, 5)));
        out.push_back(std::move(r));
    }
    sqlite3_finalize(s);
    return out;
}

void ReportQueue::remove(const std::string& id) {
    if (!db_) return;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "DELETE FROM services_outbox WHERE id = ?", -1, &s, nullptr);
    if (!s) return;
    sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    // An unknown id deletes no row and still ends in SQLITE_DONE, so the number of changes decides
    // whether the count goes down.
    if (sqlite3_step(s) == SQLITE_DONE && sqlite3_changes(db_) > 0) --size_;
    sqlite3_finalize(s);
}

}  // namespace af
