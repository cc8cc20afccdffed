#include "platform/store/store.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <set>
#include <string_view>
#include <thread>
#include <vector>
#include <sqlite3.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/store/fault_vfs.h"

namespace af {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, "
    "type TEXT NOT NULL CHECK (type IN ('int','float','string')), "
    "value NOT NULL)";
constexpr const char* kServicesPrefix = "services_";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
// SQLite stores a NaN as NULL, which the schema refuses; it is kept as this text instead.
constexpr std::string_view kNanText = "NaN";
constexpr double kFlushAfter = 2.0;
// The write-ahead log is emptied into the file once it passes this size, so that it stays
// bounded on a nearly full disk.
constexpr std::uintmax_t kWalLimit = 1 << 20;
// Long enough to ride out a reader such as the sqlite3 shell checkpointing, short
// enough not to stall a frame for long; a failed write is retried anyway.
constexpr int kBusyTimeoutMs = 100;

// The extended code of the failure last described on this thread: a rollback after it
// would reset the connection's own.
thread_local int describedCode = SQLITE_OK;

// What went wrong, in the player's words where SQLite's own are cryptic.
std::string describe(sqlite3* db) {
    if (!db) return "out of memory";
    describedCode = sqlite3_extended_errcode(db);
    switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_IOERR: return "the disk failed to read or write it (I/O error)";
    case SQLITE_READONLY: return "the file is read-only";
    case SQLITE_PERM: return "permission denied";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "another program is using the file";
    default: return sqlite3_errmsg(db);
    }
}

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while rows come; afterwards rc() tells a clean end from a failure.
    bool next() {
        if (rc_ != SQLITE_OK && rc_ != SQLITE_ROW) return false;
        rc_ = sqlite3_step(stmt_);
        return rc_ == SQLITE_ROW;
    }
    bool ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }
    int rc() const { return rc_; }
    std::string error() const { return describe(db_); }
    sqlite3_stmt* get() const { return stmt_; }
    std::string text(int column) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

// A file too short for what it says it holds is damaged; a read the device failed is
// not: the same file may read well a moment later, so it is never moved aside for that.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || rc == SQLITE_IOERR_SHORT_READ;
}
bool isReadFailure(int rc) { return rc == SQLITE_IOERR_READ; }

// A failed read at start is tried again a few times before the start gives up.
constexpr int kReadTries = 4;
constexpr int kReadRetryMs = 150;

// application_id: the save format in the high byte, the save's identity in the rest.
constexpr std::uint32_t kIdentityMask = 0xffffff;
std::uint32_t identityOf(std::uint32_t applicationId) { return applicationId & kIdentityMask; }
int formatOf(std::uint32_t applicationId) { return static_cast<int>(applicationId >> 24); }

// The application_id as the file itself holds it, before any log is applied; 0 when the
// file is too short or not a database. Read through the descriptor the store holds open
// anyway: closing another one on the file would drop every lock SQLite holds on it.
std::uint32_t applicationIdInFile(int fd) {
    unsigned char header[100];
    if (fd < 0) return 0;
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0) return 0;
    return std::uint32_t{header[68]} << 24 | std::uint32_t{header[69]} << 16 | std::uint32_t{header[70]} << 8 |
           std::uint32_t{header[71]};
}

std::uint32_t newIdentity() {
    std::uint32_t id = 0;
    while (id == 0) {
        sqlite3_randomness(sizeof id, &id);
        id &= kIdentityMask;
    }
    return id;
}

std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06x", v);
    return buf;
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    error = describe(db);
    return false;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Reads one row's value under its declared type; false when the row makes no sense.
bool readValue(sqlite3_stmt* row, const std::string& type, Store::Value& out, std::string& why) {
    const int kind = sqlite3_column_type(row, 2);
    if (type == "int") {
        const sqlite3_int64 v = sqlite3_column_int64(row, 2);
        if (kind != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX) {
            why = "not a 32-bit int";
            return false;
        }
        out.type = Store::Type::Int;
        out.intValue = static_cast<int>(v);
        return true;
    }
    if (type == "float") {
        out.type = Store::Type::Float;
        if (kind == SQLITE_TEXT) {
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
            if (p && std::string_view(p) == kNanText) {
                out.floatValue = NAN;
                return true;
            }
        } else if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) {
            const double v = sqlite3_column_double(row, 2);
            if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) {
                out.floatValue = static_cast<float>(v);
                return true;
            }
        }
        why = "not a float";
        return false;
    }
    if (type == "string") {
        if (kind != SQLITE_TEXT) {
            why = "not a text";
            return false;
        }
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        out.type = Store::Type::String;
        out.stringValue.assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(row, 2)));
        return true;
    }
    why = "unknown type '" + type + "'";
    return false;
}

std::string freeAsideName(const std::string& path, const char* tag = ".corrupt-") {
    namespace fs = std::filesystem;
    const std::string base = path + tag + std::to_string(static_cast<long long>(std::time(nullptr)));
    auto taken = [](const std::string& name) {
        std::error_code ec;
        return fs::exists(name, ec) || fs::exists(name + "-wal", ec) || fs::exists(name + "-shm", ec);
    };
    std::string name = base;
    for (int n = 1; taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Each start after a crash keeps another copy of the save and its log. The newest few are
// what undoing a stranger's log needs; older ones only fill the disk.
constexpr std::size_t kCopiesKeptBeforeReplay = 3;
constexpr const char* kBeforeReplayTag = ".before-wal-";
// A kept log is named so that no sqlite3 opening the kept copy replays it into the copy.
constexpr const char* kKeptLogSuffix = ".log";

// The copies kept aside before a replay of this save, newest first: "NAME.before-wal-TIME"
// or, for another in the same second, "...-TIME-N". Their logs ("...-wal") go with them.
std::vector<std::filesystem::path> copiesKeptBeforeReplay(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path save(path);
    const std::string prefix = save.filename().string() + kBeforeReplayTag;
    struct Copy {
        unsigned long long time, n;
        fs::path file;
    };
    std::vector<Copy> copies;
    auto number = [](std::string_view& s, unsigned long long& out) {
        const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (err != std::errc()) return false;
        s.remove_prefix(static_cast<std::size_t>(end - s.data()));
        return true;
    };
    std::error_code ec;
    const fs::path dir = save.has_parent_path() ? save.parent_path() : fs::path(".");
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::string_view rest(name);
        rest.remove_prefix(prefix.size());
        Copy c{0, 0, it->path()};
        if (!number(rest, c.time)) continue;
        if (!rest.empty()) {
            if (rest[0] != '-') continue;
            rest.remove_prefix(1);
            // A copy's log ("-wal") is not a copy of its own.
            if (!number(rest, c.n) || !rest.empty()) continue;
        }
        copies.push_back(std::move(c));
    }
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return a.time != b.time ? a.time > b.time : a.n > b.n; });
    std::vector<fs::path> out;
    for (auto& c : copies) out.push_back(std::move(c.file));
    return out;
}

// The copy just made stays whatever its name says: a clock set back would date it oldest.
void pruneCopiesKeptBeforeReplay(const std::string& path, const std::string& made) {
    namespace fs = std::filesystem;
    const fs::path madeName = fs::path(made).filename();
    std::size_t kept = 1;
    for (const auto& copy : copiesKeptBeforeReplay(path)) {
        if (copy.filename() == madeName) continue;
        if (kept < kCopiesKeptBeforeReplay) {
            ++kept;
            continue;
        }
        std::error_code ec;
        // Copies made by earlier versions keep their log as "-wal".
        for (const char* suffix : {kKeptLogSuffix, "-wal"}) {
            fs::path log = copy;
            log += suffix;
            if (!ec) fs::remove(log, ec);
        }
        if (!ec) fs::remove(copy, ec);
        if (ec)
            Log::write("store: an old copy kept before a replay, " + copy.string() + ", could not be removed: " +
                       ec.message());
    }
}

// SQLite replays a log found beside the file without asking whose it is: one copied in
// with another save's folder would silently overwrite this save's keys. A save with an
// identity in its header has the log checked against it after opening (see load()); for
// a file without one (written by an earlier version, or never yet complete) a crash's
// own log and a stranger's look alike, so the file and its log are copied aside,
// untouched, before the replay.
bool keepAsideBeforeReplay(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string wal = path + "-wal";
    const auto walSize = fs::file_size(wal, ec);
    if (ec || walSize == 0) return true;
    const std::string aside = freeAsideName(path, kBeforeReplayTag);
    auto copy = [&](const std::string& from, const std::string& to) {
        if (!fs::exists(from, ec)) return true;
        return fs::copy_file(from, to, fs::copy_options::none, ec);
    };
    const std::string keptLog = aside + kKeptLogSuffix;
    if (!copy(path, aside) || !copy(wal, keptLog)) {
        const bool full = ec == std::errc::no_space_on_device;
        const std::string why = ec.message();
        fs::remove(aside, ec);
        fs::remove(keptLog, ec);
        // Replaying without a copy could lose the save for good; refusing loses nothing.
        error = "the save " + path + " has a write-ahead log to replay, and it cannot be kept aside first: " +
                (full ? "the disk is full; free some space and start again" : why) + "; the save is left as it is";
        return false;
    }
    Log::write("store: " + path + " had a write-ahead log of " + std::to_string(walSize) +
               " bytes, replayed on open; the file and its log as found were kept as " + aside + " and " + keptLog +
               " (to see the log's changes, rename it to " + aside + "-wal)");
    pruneCopiesKeptBeforeReplay(path, aside);
    return true;
}

}  // namespace

Store::Store(std::string path) : path_(std::move(path)) {}

Store::~Store() {
    if (!flush()) {
        if (lastChangesUnconfirmed())
            Log::write("store: the last changes to " + path_ +
                       " could not be confirmed on the disk (a sync failed); what was written is kept, and the next "
                       "start reads whatever of it the disk holds");
        else
            Log::write("store: the last changes to " + path_ + " could not be saved (" + problem_ + ") and are lost");
    }
    if (failureCode_ == SQLITE_IOERR_FSYNC && db_) {
        // Emptying or closing the log would throw away the unconfirmed changes it holds.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    } else {
        // A clean exit leaves no log to replay, whoever opens the save next.
        emptyLog();
    }
    closeDb();
    if (saveFd_ >= 0) ::close(saveFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
    Current<Store>::uninstall(this);
}

std::unique_ptr<Store> Store::open(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no save file given";
        return nullptr;
    }
    std::unique_ptr<Store> store(new Store(path));
    if (path == ":memory:") return store;

    // The lock lives in its own file so that moving a damaged save aside keeps it.
    const std::string lockPath = path + ".lock";
    store->lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (store->lockFd_ < 0) {
        error = "cannot use the save " + path + ": cannot create " + lockPath + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(store->lockFd_, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another arcflip is already running on this save: " + path
                                     : "cannot lock the save " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!store->lockSave(error)) return nullptr;
    std::error_code ec;
    const auto walSize = std::filesystem::file_size(path + "-wal", ec);
    if (!ec && walSize > 0) {
        store->logOwner_ = identityOf(applicationIdInFile(store->saveFd_));
        if (store->logOwner_ == 0 && !keepAsideBeforeReplay(path, error)) return nullptr;
    }
    if (!store->attach(error)) return nullptr;
    return store;
}

// The save's own inode is locked as well: a hard or symbolic link to it, or a deleted
// lock file, must not let a second instance in. Closing this descriptor would drop
// SQLite's locks on the same file, so it closes only after the connection has.
bool Store::lockSave(std::string& error) {
    if (saveFd_ >= 0) ::close(saveFd_);
    saveFd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (saveFd_ < 0 && (errno == EACCES || errno == EROFS)) saveFd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (saveFd_ < 0) {
        error = errno == EISDIR ? "the save " + path_ + " is a folder, not a file"
                                : "cannot open the save " + path_ + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(saveFd_, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another arcflip is already running on this save: " + path_
                                     : "cannot lock the save " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool Store::attach(std::string& error) {
    namespace fs = std::filesystem;
    std::string reason;
    Loaded loaded = load(reason);
    for (int tries = 1; loaded == Loaded::ReadFailed && tries < kReadTries; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kReadRetryMs));
        loaded = load(reason);
    }
    if (loaded == Loaded::ForeignLog) {
        // The stranger's log goes under a name no sqlite3 replays; this save stays as it was.
        const std::string kept = freeAsideName(path_, ".foreign-log-");
        std::error_code ec;
        fs::rename(path_ + "-wal", kept, ec);
        if (ec) {
            error = "the save " + path_ + " has a write-ahead log of another save beside it (" + reason +
                    "), and it cannot be moved away: " + ec.message() + "; the save is left as it is";
            return false;
        }
        fs::remove(path_ + "-shm", ec);
        Log::write("store: " + path_ + " had a write-ahead log of another save beside it (" + reason +
                   "); it was not replayed and is kept as " + kept + "; the save is as it was");
        logOwner_ = 0;
        loaded = load(reason);
    }
    switch (loaded) {
    case Loaded::Ok: return true;
    case Loaded::ReadFailed:
        error = "cannot read the save " + path_ + " now: " + reason +
                "; it is left as it is; start again once the disk reads";
        return false;
    case Loaded::Refused:
    case Loaded::ForeignLog:
        error = "cannot open the save " + path_ + ": " + reason;
        return false;
    case Loaded::Damaged: break;
    }

    // The damaged file keeps its write-ahead log untouched, so both move aside together.
    const std::string aside = freeAsideName(path_);
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
        error = "the save " + path_ + " is damaged (" + reason + ") and cannot be moved aside: " + ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        if (!fs::exists(path_ + suffix, ec)) continue;
        fs::rename(path_ + suffix, aside + suffix, ec);
        if (ec) {
            // A stale log beside a new store would be replayed into it.
            error = "the save " + path_ + " is damaged (" + reason + "); it was moved to " + aside +
                    " but " + path_ + suffix + " could not follow: " + ec.message();
            return false;
        }
    }
    Log::write("store: " + path_ + " is not a readable save (" + reason + "); moved it to " + aside +
               " and started an empty store");
    logOwner_ = 0;
    if (!lockSave(error)) return false;
    if (load(reason) == Loaded::Ok) return true;
    error = "cannot create the save " + path_ + ": " + reason;
    return false;
}

Store::Loaded Store::load(std::string& reason) {
    slots_.clear();
    layoutChanged();
    foreignSchema_.clear();
    stamp_ = newStamp();
    const int openRc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, faultVfsName());
    auto fail = [&](std::string why, Loaded how) {
        reason = std::move(why);
        // Leave the file exactly as found: no checkpoint of its log on close.
        if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        closeDb();
        slots_.clear();
        layoutChanged();
        return how;
    };
    auto failed = [&](const std::string& why, int rc) {
        return fail(why, isDamage(rc) ? Loaded::Damaged : isReadFailure(rc) ? Loaded::ReadFailed : Loaded::Refused);
    };
    // Opening reads the file's header already.
    if (openRc != SQLITE_OK) return failed(describe(db_), db_ ? sqlite3_extended_errcode(db_) : openRc);
    // Extended codes tell a read that failed from other I/O errors.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // The file is outside input: what its schema names runs with no more rights than plain SQL.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;

    std::uint32_t applicationId = 0;
    {
        Statement id(db_, "PRAGMA application_id");
        if (!id.next()) return failed(id.error(), id.rc());
        applicationId = static_cast<std::uint32_t>(sqlite3_column_int(id.get(), 0));
    }
    identity_ = identityOf(applicationId);
    // Before anything else is read: pages of another save's log would make this one look
    // damaged. The log now read through must be this file's own: its copy of the header carries the
    // identity the file had before the replay.
    if (logOwner_ != 0 && identity_ != logOwner_)
        return fail("its identity is " + hex(logOwner_) + ", the log's " + hex(identity_), Loaded::ForeignLog);
    if (formatOf(applicationId) > kFormat)
        return fail("it was written by a newer version of arcflip (save format " +
                        std::to_string(formatOf(applicationId)) + "; this version reads up to " +
                        std::to_string(kFormat) + "); it is left as it is",
                    Loaded::Refused);

    {
        // The full check: the quick one misses rows absent from the key index, and writing
        // into such a file loses them (found by fuzzing). A save is small enough for it.
        Statement check(db_, "PRAGMA integrity_check");
        if (!check.next()) return failed(check.error(), check.rc());
        const std::string verdict = check.text(0);
        if (verdict != "ok") return fail(verdict, Loaded::Damaged);
    }

    std::set<std::string> tables;
    {
        Statement list(db_, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'trigger', 'view')");
        while (list.next()) {
            if (list.text(0) == "table") tables.insert(list.text(1));
            else foreignSchema_.push_back(list.text(0) + " " + list.text(1));
        }
        if (!list.ok()) return failed(list.error(), list.rc());
    }
    // The game services keep their own tables in the same file; they are theirs to read.
    std::erase_if(tables, [](const std::string& t) { return t.rfind(kServicesPrefix, 0) == 0; });
    const bool hasPrefs = tables.erase("prefs") > 0;
    if (!tables.empty()) {
        // A newer version may keep more beside the keys; they stay as they are.
        std::string names;
        for (const auto& t : tables) names += (names.empty() ? "" : ", ") + t;
        Log::write("store: " + path_ + " holds tables this version does not use (" + names +
                   "); they are kept as they are");
    }
    if (hasPrefs) {
        struct Column {
            const char* name;
            const char* type;
            int pk;
        };
        const Column expected[] = {{"key", "TEXT", 1}, {"type", "TEXT", 0}, {"value", "", 0}};
        Statement info(db_, "PRAGMA table_info(prefs)");
        size_t n = 0;
        while (info.next()) {
            const bool match = n < std::size(expected) && info.text(1) == expected[n].name &&
                               equalsIgnoreCase(info.text(2), expected[n].type) &&
                               sqlite3_column_int(info.get(), 3) == 1 &&
                               sqlite3_column_int(info.get(), 5) == expected[n].pk;
            if (!match) return fail("its prefs table has another layout", Loaded::Damaged);
            ++n;
        }
        if (!info.ok()) return failed(info.error(), info.rc());
        if (n != std::size(expected)) return fail("its prefs table has another layout", Loaded::Damaged);

        Statement rows(db_, "SELECT key, type, value FROM prefs");
        constexpr int kRowsNamed = 10;
        int ignored = 0;
        while (rows.next()) {
            std::string key = rows.text(0);
            Slot slot;
            std::string why;
            if (!readValue(rows.get(), rows.text(1), slot.value, why)) {
                // Left in the file as it is: the game reads the key as absent until it
                // writes one of its own.
                if (++ignored <= kRowsNamed)
                    Log::write("store: " + path_ + ": ignored the key '" + key + "', whose value is " + why);
                continue;
            }
            slots_.emplace(std::move(key), std::move(slot));
            layoutChanged();
        }
        if (!rows.ok()) return failed(rows.error(), rows.rc());
        if (ignored > kRowsNamed)
            Log::write("store: " + path_ + ": ignored " + std::to_string(ignored) + " keys in all");
    }

    {
        Statement version(db_, "PRAGMA user_version");
        if (!version.next()) return failed(version.error(), version.rc());
        flushes_ = std::max(0, sqlite3_column_int(version.get(), 0));
    }

    if (readOnly) {
        // The game plays on what it read; the changes wait in memory until the file can
        // be written again.
        Log::write("store: " + path_ + " is read-only; changes stay in memory and are saved once it can be written");
        failing_ = true;
        problem_ = "the file is read-only";
        closeDb();
        return Loaded::Ok;
    }
    std::string error;
    if (!prepareWrites(error)) {
        // As for a read-only file: the game plays on what it read, and the first flush
        // tries again to make the file ready.
        Log::write("store: cannot write " + path_ + " now: " + error +
                   "; the game plays on what it read, and changes stay in memory until they can be saved");
        noteFailure(error, describedCode);
        closeDb();
        return Loaded::Ok;
    }
    return Loaded::Ok;
}

bool Store::prepareWrites(std::string& error) {
    if (!foreignSchema_.empty()) {
        // Triggers and views run on writes and reads the game and the services make; the
        // store made none, so they go, and a copy of the file with them is kept beside.
        const std::string kept = freeAsideName(path_, ".with-triggers-");
        {
            Statement copy(db_, "VACUUM INTO ?1");
            sqlite3_bind_text(copy.get(), 1, kept.c_str(), -1, SQLITE_TRANSIENT);
            copy.next();
            if (copy.rc() != SQLITE_DONE) {
                error = "cannot keep a copy before removing the triggers and views it holds: " + copy.error();
                return false;
            }
        }
        std::string names;
        if (!exec(db_, "BEGIN IMMEDIATE", error)) return false;
        for (const std::string& object : foreignSchema_) {
            const auto space = object.find(' ');
            const std::string kind = object.substr(0, space), name = object.substr(space + 1);
            std::string quoted = "\"";
            for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            quoted += '"';
            const std::string drop = (kind == "view" ? "DROP VIEW IF EXISTS " : "DROP TRIGGER IF EXISTS ") + quoted;
            if (!exec(db_, drop.c_str(), error)) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                return false;
            }
            names += (names.empty() ? "" : ", ") + object;
        }
        if (!exec(db_, "COMMIT", error)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        Log::write("store: " + path_ + " held schema objects the game never makes (" + names +
                   "); they were removed and the file as found was kept as " + kept);
        foreignSchema_.clear();
    }
    if (identity_ == 0) {
        // Before the journal turns to WAL, so that a new file carries its identity in the
        // file itself; an older save's is moved from the log into the file at once below.
        identity_ = newIdentity();
        const std::string set = "PRAGMA application_id = " +
                                std::to_string(static_cast<std::int32_t>(std::uint32_t(kFormat) << 24 | identity_));
        if (!exec(db_, set.c_str(), error)) {
            identity_ = 0;
            return false;
        }
    }
    {
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        if (!mode.next()) {
            error = mode.error();
            return false;
        }
        if (mode.text(0) != "wal") Log::write("store: " + path_ + " keeps a " + mode.text(0) + " journal; WAL is unavailable here");
    }
    if (!exec(db_, "PRAGMA synchronous=FULL", error)) return false;
    bool hasTable = false;
    {
        Statement list(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
        hasTable = list.next();
        if (!list.ok()) {
            error = list.error();
            return false;
        }
    }
    if (!hasTable && !exec(db_, kSchema, error)) return false;
    if (sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr) != SQLITE_OK) {
        error = describe(db_);
        return false;
    }
    // A header written through the log reaches the file at once: a log found beside the
    // file is checked against the file's own identity.
    if (identityOf(applicationIdInFile(saveFd_)) != identity_) emptyLog();
    return true;
}

bool Store::reopenForWrites(std::string& error) {
    closeDb();
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, faultVfsName()) != SQLITE_OK) {
        error = describe(db_);
        closeDb();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        error = "the file is read-only";
        closeDb();
        return false;
    }
    if (!prepareWrites(error)) {
        closeDb();
        return false;
    }
    return true;
}

void Store::closeDb() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    // close_v2: a statement still alive in the caller's scope finishes the close when it goes.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

Store::Slot& Store::slotFor(std::string_view key, bool& created) {
    auto it = slots_.find(key);
    created = it == slots_.end();
    if (created) {
        it = slots_.emplace(std::string(key), Slot{}).first;
        layoutChanged();
    }
    return it->second;
}

void Store::markDirty(Slot& slot) {
    stamp_ = newStamp();
    if (!hasUnsavedChanges()) pendingSince_ = lastTick_;
    if (!slot.dirty) {
        slot.dirty = true;
        ++dirtyCount_;
    }
}

void Store::setInt(std::string_view key, int value) {
    if (watch_) watch_->written(key);
    bool created;
    Slot& slot = slotFor(key, created);
    Value& v = slot.value;
    if (!created && v.type == Type::Int && v.intValue == value) return;
    v.type = Type::Int;
    v.intValue = value;
    v.floatValue = 0.0f;
    v.stringValue.clear();
    markDirty(slot);
}

void Store::setFloat(std::string_view key, float value) {
    if (watch_) watch_->written(key);
    bool created;
    Slot& slot = slotFor(key, created);
    Value& v = slot.value;
    // Bitwise, so that -0 and NaN count as the changes they are.
    if (!created && v.type == Type::Float &&
        std::bit_cast<std::uint32_t>(v.floatValue) == std::bit_cast<std::uint32_t>(value))
        return;
    v.type = Type::Float;
    v.intValue = 0;
    v.floatValue = value;
    v.stringValue.clear();
    markDirty(slot);
}

void Store::setString(std::string_view key, std::string_view value) {
    if (watch_) watch_->written(key);
    bool created;
    Slot& slot = slotFor(key, created);
    Value& v = slot.value;
    if (!created && v.type == Type::String && v.stringValue == value) return;
    v.type = Type::String;
    v.intValue = 0;
    v.floatValue = 0.0f;
    v.stringValue.assign(value);
    markDirty(slot);
}

void Store::deleteAll() {
    if (!hasUnsavedChanges()) pendingSince_ = lastTick_;
    slots_.clear();
    layoutChanged();
    stamp_ = newStamp();
    dirtyCount_ = 0;
    wipePending_ = true;
}

bool Store::writeChanges(std::string& error) {
    if (!exec(db_, "BEGIN IMMEDIATE", error)) return false;
    auto rollback = [&] {
        sqlite3_reset(upsert_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (wipePending_ && !exec(db_, "DELETE FROM prefs", error)) return rollback();
    for (const auto& [key, slot] : slots_) {
        if (!slot.dirty) continue;
        const Value& v = slot.value;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, typeName(v.type), -1, SQLITE_STATIC);
        switch (v.type) {
        case Type::Int: sqlite3_bind_int(upsert_, 3, v.intValue); break;
        case Type::Float:
            if (std::isnan(v.floatValue))
                sqlite3_bind_text(upsert_, 3, kNanText.data(), static_cast<int>(kNanText.size()), SQLITE_STATIC);
            else
                sqlite3_bind_double(upsert_, 3, v.floatValue);
            break;
        case Type::String:
            sqlite3_bind_text(upsert_, 3, v.stringValue.data(), static_cast<int>(v.stringValue.size()),
                              SQLITE_STATIC);
            break;
        }
        if (sqlite3_step(upsert_) != SQLITE_DONE) {
            error = describe(db_);
            return rollback();
        }
        sqlite3_reset(upsert_);
    }
    sqlite3_clear_bindings(upsert_);
    // The header's user version numbers the flushes, so a reader of the file can tell
    // which flush it holds; it also puts the header page into every transaction.
    const std::string stamp = "PRAGMA user_version = " + std::to_string(flushes_ + 1);
    if (!exec(db_, stamp.c_str(), error)) return rollback();
    if (!exec(db_, "COMMIT", error)) return rollback();
    ++flushes_;
    // A checkpoint costs several syncs, so the log is emptied only once it has grown.
    std::error_code ec;
    const auto walSize = std::filesystem::file_size(path_ + "-wal", ec);
    if (emptyLogEachFlush_ || (!ec && walSize > kWalLimit)) emptyLog();
    return true;
}

void Store::emptyLog() {
    // Committed data is safe in the log if this fails; it is tried again later.
    if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

bool Store::flush() {
    if (!hasUnsavedChanges()) return true;
    if (path_ != ":memory:") {
        std::string error;
        if ((!upsert_ && !reopenForWrites(error)) || !writeChanges(error)) {
            if (!failing_)
                Log::write("store: cannot save " + path_ + ": " + error + "; the changes stay in memory and are retried");
            noteFailure(error, describedCode);
            pendingSince_ = lastTick_;
            // On a full disk the log's own space is what the next try needs; after a sync
            // that failed, the log holds the changes, unconfirmed, and must stay.
            if ((failureCode_ & 0xff) == SQLITE_FULL) emptyLog();
            return false;
        }
        if (failing_) Log::write("store: saved " + path_ + " again");
        failing_ = false;
        problem_.clear();
        failureCode_ = 0;
        // The report that a crash test (and a reader of the log) trusts: every change
        // made before this line is on the disk.
        if (writtenHook_)
            writtenHook_(flushes_);
        else
            Log::write("store: flush " + std::to_string(flushes_) + " durable");
    }
    for (auto& entry : slots_) entry.second.dirty = false;
    dirtyCount_ = 0;
    wipePending_ = false;
    pendingSince_ = NAN;
    return true;
}

bool Store::lastChangesUnconfirmed() const { return failing_ && failureCode_ == SQLITE_IOERR_FSYNC; }

void Store::noteFailure(const std::string& error, int code) {
    failing_ = true;
    problem_ = error;
    failureCode_ = code;
}

bool Store::flushPatiently(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!flush()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

void Store::tick(double realSecondsNow) {
    lastTick_ = realSecondsNow;
    if (!hasUnsavedChanges()) return;
    // A write is no older than the tick before it; the first tick after an untimed write
    // starts its clock.
    if (std::isnan(pendingSince_) || realSecondsNow < pendingSince_) pendingSince_ = realSecondsNow;
    if (realSecondsNow - pendingSince_ >= kFlushAfter) flush();
}

const char* Store::typeName(Type type) {
    switch (type) {
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
    }
    return "int";
}

const std::string& Store::emptyString() {
    static const std::string empty;
    return empty;
}

Store& Store::fallback() {
    static std::unique_ptr<Store> memory = [] {
        std::string error;
        return open(":memory:", error);
    }();
    return *memory;
}

}  // namespace af
