#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/thread_pool.hpp>

namespace srv {

struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string authorization;
    std::string contentType;
    std::string body;
    std::string remote;
};

struct Response {
    int status = 200;
    std::string body;  // JSON
    int retryAfter = 0;
};

// A JSON error: {"error": CODE, "message": TEXT}.
Response errorResponse(int status, const std::string& code, const std::string& message);

// Requests per second per client address, with a burst allowance.
class RateLimit {
public:
    RateLimit(double perSecond, double burst) : rate_(perSecond), burst_(burst) {}
    bool allow(const std::string& address);

private:
    struct Bucket {
        double tokens;
        double at;
    };
    double rate_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// HTTP/1.1 over Beast: the I/O threads only read and write; each request is handled on a
// pool of work threads, which may block on the store or on a replay.
class HttpServer {
public:
    struct Options {
        std::string address = "127.0.0.1";
        unsigned short port = 0;  // 0: one the system picks
        int ioThreads = 2;
        int workThreads = 16;
        std::size_t maxBody = 256 * 1024;
        int maxConnections = 512;
        double ratePerSecond = 20;
        double rateBurst = 40;
        int idleSeconds = 15;
    };
    using Handler = std::function<Response(const Request&)>;

    HttpServer(Options options, Handler handler);
    ~HttpServer();
    unsigned short port() const { return port_; }
    void run();  // until stop(), SIGINT or SIGTERM
    void stop();

    // Used by the connections.
    struct Shared;

private:
    void accept();
    Options options_;
    std::shared_ptr<Shared> shared_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::signal_set signals_;
    unsigned short port_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace srv
