// A small HTTP/1.1 server on 127.0.0.1 for tests of the online client: each request is
// answered by the test's function, one connection at a time, and every request is kept.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace af::testing {

// The constructor opens a loopback socket and starts one thread, which accepts a connection, reads
// a request, records it, asks the handler for the answer and writes it back. The handler therefore
// runs on that thread, and state it shares with the test needs its own synchronisation.
// Destruction raises a stop flag and joins the thread before the listening socket is closed.
class HttpResponder {
public:
    struct Seen {
        std::string method, path, body, authorization;
    };
    struct Answer {
        int status = 200;
        std::string body = "{}";
    };
    using Handler = std::function<Answer(const Seen&)>;

    explicit HttpResponder(Handler handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        // No port was set before bind, so the system picked a free one; getsockname reads it back
        // for url().
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~HttpResponder() {
        stop_ = true;
        // The thread still polls fd_, so it must end before the close. An idle server notices the
        // flag within about 20 ms, but one waiting for request bytes can take up to 2 seconds.
        thread_.join();
        ::close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            serve(c);
            ::close(c);
        }
    }
    // One request a connection: the answer says Connection: close.
    void serve(int c) {
        std::string in;
        char buf[4096];
        std::size_t headerEnd = std::string::npos, length = 0;
        while (!stop_) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) return;
            in.append(buf, static_cast<std::size_t>(n));
            // The blank line is sought in all the bytes so far, since it may be split between two
            // reads.
            if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
                const std::string head = lower(in.substr(0, headerEnd));
                const std::size_t cl = head.find("content-length:");
                if (cl != std::string::npos) length = std::stoul(head.substr(cl + 15));
            }
            // Four bytes are the blank line itself: headers ending at 100 with a length of 20 are
            // complete at 124 bytes. Without a Content-Length the body counts as empty.
            if (headerEnd != std::string::npos && in.size() >= headerEnd + 4 + length) break;
        }
        Seen s;
        const std::size_t sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
        s.method = in.substr(0, sp1);
        s.path = in.substr(sp1 + 1, sp2 - sp1 - 1);
        s.body = in.substr(headerEnd + 4, length);
        const std::string head = lower(in.substr(0, headerEnd));
        const std::size_t au = head.find("authorization: ");
        // The header is found in the lowered copy but cut from the original, so the value keeps
        // its case; lowering byte by byte keeps the offsets equal.
        if (au != std::string::npos) s.authorization = in.substr(au + 15, in.find("\r\n", au) - au - 15);
        {
            // Recorded before the answer goes out, so a client that has its reply finds the
            // request in seen(). The lock ends before the handler runs, which may then call seen()
            // itself.
            std::lock_guard lock(mutex_);
            seen_.push_back(s);
        }
        const Answer a = handler_(s);
        const std::string out = "HTTP/1.1 " + std::to_string(a.status) +
                                " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(a.body.size()) + "\r\n\r\n" + a.body;
        (void)!::write(c, out.data(), out.size());
    }
    static std::string lower(std::string s) {
        for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    }

    Handler handler_;
    int fd_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::thread thread_;
};

}  // namespace af::testing
