/*
 * Makes HTTP exchanges through Emscripten's fetch, with no thread or lock of its own. start()
 * hands the browser pointers into the transport's members, and done() later copies the answer out,
 * closes the fetch and calls the `answered` callback. As on the desktop, the exchange counts as in
 * flight until take() has collected the answer.
 */
#include <emscripten/fetch.h>

#include <cstring>
#include <vector>

#include "platform/services/http_transport.h"

namespace af {

namespace {

// The browser's fetch: it answers on the main loop, where the services' work runs too.
class FetchTransport final : public HttpTransport {
public:
    explicit FetchTransport(std::function<void()> answered) : answered_(std::move(answered)) {}
    ~FetchTransport() override {
        if (fetch_) emscripten_fetch_close(fetch_);
    }
    void start(Request request) override {
        request_ = std::move(request);
        busy_ = true;
        answer_.reset();
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        // Copies at most one byte less than the array holds; attr_init has zeroed the rest, so the
        // text stays terminated.
        std::strncpy(attr.requestMethod, request_.method.c_str(), sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = 15000;
        attr.userData = this;
        // Both outcomes go to done(), which tells them apart by the status: a 404 comes through
        // onerror but still has a status and perhaps a body.
        attr.onsuccess = &FetchTransport::done;
        attr.onerror = &FetchTransport::done;
        // Names and values alternate, and a null ends the list. The list, the bearer text and the
        // request are members so that the pointers stay valid after start() returns.
        headers_ = {"Content-Type", "application/json"};
        if (!request_.token.empty()) {
            bearer_ = "Bearer " + request_.token;
            headers_.push_back("Authorization");
            headers_.push_back(bearer_.c_str());
        }
        headers_.push_back(nullptr);
        // Taken after the last push_back, which could have moved the array.
        attr.requestHeaders = headers_.data();
        if (request_.method == "POST") {
            attr.requestData = request_.body.data();
            attr.requestDataSize = request_.body.size();
        }
        fetch_ = emscripten_fetch(&attr, request_.url.c_str());
    }
    std::optional<Response> take() override {
        if (!answer_) return std::nullopt;
        busy_ = false;
        auto a = std::move(answer_);
        answer_.reset();
        return a;
    }
    bool inFlight() const override { return busy_; }

private:
    static void done(emscripten_fetch_t* f) {
        auto* self = static_cast<FetchTransport*>(f->userData);
        Response a;
        a.status = f->status;  // 0 when the browser got no answer
        // Copied now, because closing the fetch below frees its data.
        if (f->numBytes > 0) a.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
        if (a.status == 0) a.error = f->statusText[0] ? f->statusText : "no answer";
        self->answer_ = std::move(a);
        emscripten_fetch_close(f);
        // Cleared before the callback: the destructor must not close this fetch again, and a
        // start() made from the callback sets fetch_ anew.
        self->fetch_ = nullptr;
        self->answered_();
    }

    std::function<void()> answered_;
    Request request_;
    std::vector<const char*> headers_;
    std::string bearer_;
    emscripten_fetch_t* fetch_ = nullptr;
    bool busy_ = false;
    std::optional<Response> answer_;
};

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::make(std::function<void()> answered) {
    return std::make_unique<FetchTransport>(std::move(answered));
}

}  // namespace af
