/*
 * Accepts HTTP connections, reads one request at a time from each, hands it to the handler given
 * at construction, then writes the answer and reads again while the connection is kept alive.
 * Socket work runs on the io threads, each connection on its own strand; the handler runs on a
 * separate pool and its answer is posted back to that strand. The server and its connections share
 * the options, handler, rate limiter, pool and connection count. run() blocks until stop() or a
 * signal ends the io context, and the destructor then joins the threads.
 */
#include "server/http_server.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <chrono>

namespace srv {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

Response errorResponse(int status, const std::string& code, const std::string& message) {
    return {status, nlohmann::json{{"error", code}, {"message", message}}.dump()};
}

// A token bucket for each address: it starts at burst_, regains rate_ tokens a second up to
// burst_, and pays one for each allowed request. With a rate of 5, an empty bucket holds 2.5 after
// half a second, so the request passes and leaves 1.5.
bool RateLimit::allow(const std::string& address) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard lock(mutex_);
    if (buckets_.size() > 100000) buckets_.clear();  // a flood of addresses forgets, never grows without end
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) b.tokens = std::min(burst_, b.tokens + (now - b.at) * rate_);
    // Moves on even when the request is refused, since the time up to now is already credited and
    // would otherwise count twice.
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

struct HttpServer::Shared {
    Options options;
    Handler handler;
    RateLimit rate;
    asio::thread_pool work;
    std::atomic<int> connections{0};
    Shared(Options o, Handler h)
        : options(o), handler(std::move(h)), rate(o.ratePerSecond, o.rateBurst),
          work(static_cast<std::size_t>(o.workThreads)) {}
};

namespace {

// Decodes one query key or value: "%41+b" becomes "A b". An incomplete or non-hex escape is copied
// as it stands, so stoi sees just two hex digits.
std::string decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Kept alive by the shared pointer in each pending callback; when none is left, the object goes
// and its socket closes.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, std::shared_ptr<HttpServer::Shared> shared)
        : stream_(std::move(socket)), shared_(std::move(shared)) {
        beast::error_code ec;
        remote_ = stream_.socket().remote_endpoint(ec).address().to_string();
    }
    // Balances the fetch_add in accept(), so refused connections count too until they are gone.
    ~Connection() { shared_->connections.fetch_sub(1); }

    void start() { read(); }

    // Over the connection limit: one answer, then the connection closes.
    void refuse() {
        Response r = errorResponse(503, "too_many_connections", "the server is at its connection limit; retry later");
        r.retryAfter = 1;
        write(r, false);
    }

private:
    void read() {
        // A parser serves one message only, while buffer_ stays because it may already hold the
        // start of the next request.
        parser_.emplace();
        parser_->body_limit(shared_->options.maxBody);
        parser_->header_limit(16 * 1024);
        stream_.expires_after(std::chrono::seconds(shared_->options.idleSeconds));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::connection_reset ||
            ec == asio::error::operation_aborted)
            return close();
        // The rest of the body is still unread, so the connection cannot carry another request.
        if (ec == http::error::body_limit) {
            return write(errorResponse(413, "body_too_large",
                                       "the body is larger than " + std::to_string(shared_->options.maxBody) + " bytes"),
                         false);
        }
        if (ec) return write(errorResponse(400, "bad_request", "the request could not be read: " + ec.message()), false);
        auto msg = parser_->release();
        const bool keep = msg.keep_alive();
        // Checked before the pool is involved, so a refused request takes no worker.
        if (!shared_->rate.allow(remote_)) {
            Response r = errorResponse(429, "rate_limited", "too many requests; slow down");
            r.retryAfter = 1;
            return write(r, keep);
        }
        auto req = std::make_shared<Request>();
        req->method = std::string(msg.method_string());
        const std::string_view target(msg.target().data(), msg.target().size());
        const std::size_t q = target.find('?');
        // Without a '?', q is npos and the whole target is the path. "/a?x=1&y&x=2" gives path
        // "/a" and x as "2": a later key replaces an earlier one, and a pair with no '=' is
        // dropped.
        req->path = std::string(target.substr(0, q));
        if (q != std::string_view::npos) {
            std::string_view rest = target.substr(q + 1);
            while (!rest.empty()) {
                const std::size_t amp = rest.find('&');
                const std::string_view pair = rest.substr(0, amp);
                const std::size_t eq = pair.find('=');
                if (eq != std::string_view::npos)
                    req->query[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
                if (amp == std::string_view::npos) break;
                rest = rest.substr(amp + 1);
            }
        }
        req->authorization = std::string(msg[http::field::authorization]);
        req->contentType = std::string(msg[http::field::content_type]);
        req->body = std::move(msg.body());
        req->remote = remote_;
        asio::post(shared_->work, [self = shared_from_this(), req, keep] {
            Response r;
            // An exception leaving a pool thread would end the process.
            try {
                r = self->shared_->handler(*req);
            } catch (const std::exception& e) {
                r = errorResponse(500, "internal", e.what());
            }
            // The stream may be used only from its strand, so the answer goes back there.
            asio::post(self->stream_.get_executor(), [self, r = std::move(r), keep] { self->write(r, keep); });
        });
    }

    void write(const Response& r, bool keep) {
        // Shared with the callback because async_write keeps a reference to the message until it
        // completes.
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status), 11);
        res->set(http::field::server, "arcflip-server");
        res->set(http::field::content_type, "application/json");
        if (r.retryAfter > 0) res->set(http::field::retry_after, std::to_string(r.retryAfter));
        res->keep_alive(keep);
        res->body() = r.body;
        // Sets the length header from the body, so it must come after the body is filled.
        res->prepare_payload();
        // A new deadline, as the one set in read() may have passed while the handler ran.
        stream_.expires_after(std::chrono::seconds(shared_->options.idleSeconds));
        http::async_write(stream_, *res, [self = shared_from_this(), res, keep](beast::error_code ec, std::size_t) {
            if (ec || !keep) return self->close();
            // Reading only after the write completes keeps answers in request order.
            self->read();
        });
    }

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<HttpServer::Shared> shared_;
    std::string remote_;
};

}  // namespace

// Listens before returning, so port_ holds the real port even if port 0 was asked for; a failed
// bind throws. Nothing is served until run().
HttpServer::HttpServer(Options options, Handler handler)
    : options_(options), shared_(std::make_shared<Shared>(options, std::move(handler))), acceptor_(io_), signals_(io_, SIGINT, SIGTERM) {
    signals_.async_wait([this](const boost::system::error_code& ec, int) {
        if (!ec) stop();
    });
    const tcp::endpoint at(asio::ip::make_address(options_.address), options_.port);
    acceptor_.open(at.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(at);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    port_ = acceptor_.local_endpoint().port();
    accept();
}

HttpServer::~HttpServer() {
    stop();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    shared_->work.join();
}

void HttpServer::accept() {
    acceptor_.async_accept(asio::make_strand(io_), [this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            // An aborted accept means the acceptor was closed, which ends the loop; other errors
            // try again.
            if (ec != asio::error::operation_aborted) accept();
            return;
        }
        socket.set_option(tcp::no_delay(true));
        // fetch_add returns the earlier count, so with a limit of 100 the 100th connection is
        // served and the 101st refused.
        const int open = shared_->connections.fetch_add(1) + 1;
        auto c = std::make_shared<Connection>(std::move(socket), shared_);
        if (open > options_.maxConnections)
            c->refuse();
        else
            c->start();
        accept();
    });
}

void HttpServer::run() {
    // Starts at 1 because the calling thread is itself an io thread: 4 means three more.
    for (int i = 1; i < options_.ioThreads; ++i) threads_.emplace_back([this] { io_.run(); });
    io_.run();
}

// Only posts the work and returns; io_.stop() then makes every run() return without waiting for
// open connections.
void HttpServer::stop() {
    asio::post(io_, [this] {
        beast::error_code ec;
        acceptor_.close(ec);
        signals_.cancel(ec);
        io_.stop();
    });
}

}  // namespace srv
