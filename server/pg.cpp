/*
 * Wraps libpq so that results, connections and their return to the pool are released by
 * destructors. A caller leases a Connection from the Pool, runs statements on it and reads the
 * Rows, and the Lease hands the connection back when it goes out of scope. Connections open lazily
 * and are dropped once found dead, so the next statement reconnects. Failures are split in two:
 * StoreUnavailable for a lost store, plain runtime_error for an SQL error.
 */
#include "server/pg.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace srv {

Rows::Rows(pg_result* r) : r_(r) {}
Rows::~Rows() {
    if (r_) PQclear(r_);
}
int Rows::size() const { return PQntuples(r_); }
bool Rows::null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
std::string Rows::text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
}
// SQL NULL reads as an empty string in libpq and so gives 0 here; null() tells the two apart.
long long Rows::integer(int row, int col) const { return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10); }
double Rows::real(int row, int col) const { return std::strtod(PQgetvalue(r_, row, col), nullptr); }
std::string Rows::bytes(int row, int col) const {
    std::size_t n = 0;
    unsigned char* p = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, col)), &n);
    if (!p) return {};
    std::string out(reinterpret_cast<char*>(p), n);
    // libpq allocated this buffer, so it must be released by libpq's own function, after the copy.
    PQfreemem(p);
    return out;
}

Connection::Connection(std::string conninfo) : conninfo_(std::move(conninfo)) {}
Connection::~Connection() {
    if (c_) PQfinish(c_);
}

void Connection::ensure() {
    // PQstatus reports the last known state without asking the server, so a connection that died
    // while idle passes here and fails at its next statement.
    if (c_ && PQstatus(c_) == CONNECTION_OK) return;
    if (c_) PQfinish(c_);
    c_ = PQconnectdb(conninfo_.c_str());
    if (PQstatus(c_) != CONNECTION_OK) {
        // The message belongs to the connection and has to be copied before PQfinish frees it.
        std::string why = PQerrorMessage(c_);
        PQfinish(c_);
        c_ = nullptr;
        throw StoreUnavailable("the store is unreachable: " + why);
    }
    PQsetNoticeProcessor(c_, [](void*, const char*) {}, nullptr);
}

// PQexec accepts several statements in one string, which PQexecParams does not. The result is that
// of the last statement run, and it must be a command without rows: a script ending in SELECT
// would be reported as an error.
void Connection::script(const std::string& sql) {
    ensure();
    PGresult* r = PQexec(c_, sql.c_str());
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string why = r ? PQresultErrorMessage(r) : PQerrorMessage(c_);
    if (r) PQclear(r);
    if (ok) return;
    if (PQstatus(c_) != CONNECTION_OK) {
        PQfinish(c_);
        c_ = nullptr;
        throw StoreUnavailable("the store went away: " + why);
    }
    throw std::runtime_error(why);
}

Rows Connection::exec(const std::string& sql, const std::vector<std::optional<std::string>>& params) {
    ensure();
    std::vector<const char*> values;
    values.reserve(params.size());
    // The pointers lead into params, which outlives the call. A null pointer is how libpq takes
    // SQL NULL.
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    PGresult* r = PQexecParams(c_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0);
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
        state_.clear();
        // Rows takes over the result and clears it, so this path has no PQclear.
        return Rows(r);
    }
    const char* code = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    // The code also points into the result, so it is copied before PQclear. It is empty when the
    // server sent no SQLSTATE.
    state_ = code ? code : "";
    std::string why = r ? PQresultErrorMessage(r) : PQerrorMessage(c_);
    if (r) PQclear(r);
    // Class 08 (connection), 57P (shut down, crash) and a dead socket: the store went away.
    if (PQstatus(c_) != CONNECTION_OK || state_.rfind("08", 0) == 0 || state_.rfind("57P", 0) == 0) {
        PQfinish(c_);
        c_ = nullptr;
        throw StoreUnavailable("the store went away: " + why);
    }
    throw std::runtime_error(why);
}

Pool::Pool(std::string conninfo, int size) {
    for (int i = 0; i < size; ++i) idle_.push_back(std::make_unique<Connection>(conninfo));
}

Pool::Lease Pool::lease() {
    std::unique_lock lock(mutex_);
    // Blocks without a time limit until a lease ends. A thread that asks for a second lease while
    // holding one can wait forever if the others do the same.
    freed_.wait(lock, [&] { return !idle_.empty(); });
    auto c = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(c));
}

void Pool::giveBack(std::unique_ptr<Connection> c) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
    }
    freed_.notify_one();
}

// Two hex digits for each byte: the bytes 01 FF become \x01ff. No zero byte is left, which matters
// because exec() passes parameters as C strings.
std::string byteaParam(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out = "\\x";
    out.reserve(2 + bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

}  // namespace srv
