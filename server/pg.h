#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace srv {

// The store could not be reached or gave up mid-statement: the request is answered 503 and
// the client retries; nothing was acknowledged.
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A statement's rows, as text.
class Rows {
public:
    explicit Rows(pg_result* r);
    ~Rows();
    Rows(Rows&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    int size() const;
    bool null(int row, int col) const;
    std::string text(int row, int col) const;
    long long integer(int row, int col) const;
    double real(int row, int col) const;
    // Binary-safe bytea read of a text-format column.
    std::string bytes(int row, int col) const;

private:
    pg_result* r_;
};

// One connection, reconnecting when it finds itself broken. Every statement is sent with
// its parameters apart from its text (PQexecParams): nothing from outside enters SQL.
class Connection {
public:
    explicit Connection(std::string conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Parameters are text; std::nullopt is SQL NULL. Throws StoreUnavailable when the
    // connection is lost, std::runtime_error on an SQL error.
    Rows exec(const std::string& sql, const std::vector<std::optional<std::string>>& params = {});
    // Several statements without parameters in one go (the schema's migrations).
    void script(const std::string& sql);
    // Whether the last error was a unique-key conflict, a serialisation failure, ...
    const std::string& lastState() const { return state_; }

private:
    void ensure();
    std::string conninfo_;
    pg_conn* c_ = nullptr;
    std::string state_;
};

// A fixed number of connections to one server, lent out one at a time.
class Pool {
public:
    Pool(std::string conninfo, int size);
    class Lease {
    public:
        Lease(Pool& p, std::unique_ptr<Connection> c) : pool_(p), c_(std::move(c)) {}
        ~Lease() { pool_.giveBack(std::move(c_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() { return *c_; }
        Connection* operator->() { return c_.get(); }

    private:
        Pool& pool_;
        std::unique_ptr<Connection> c_;
    };
    Lease lease();

private:
    void giveBack(std::unique_ptr<Connection> c);
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

// Escapes bytes as a bytea hex literal parameter ("\x...").
std::string byteaParam(const std::string& bytes);

}  // namespace srv
