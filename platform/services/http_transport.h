#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace af {

// One HTTP exchange at a time, answered later: libcurl on a thread of its own on the
// desktop, the browser's fetch in the web build. The answer is collected with take().
class HttpTransport {
public:
    struct Request {
        std::string method = "GET";
        std::string url;
        std::string body;   // JSON, for POST
        std::string token;  // sent as a bearer token when not empty
    };
    struct Response {
        int status = 0;  // 0: no answer (unreachable, timed out)
        std::string body;
        std::string error;  // why there was no answer
    };
    // `answered` is called, from any thread, when an answer can be taken.
    static std::unique_ptr<HttpTransport> make(std::function<void()> answered);

    virtual ~HttpTransport() = default;
    // Starts an exchange; none may be in flight.
    virtual void start(Request request) = 0;
    // The answer of the exchange in flight, once it has come.
    virtual std::optional<Response> take() = 0;
    virtual bool inFlight() const = 0;
};

}  // namespace af
