#include <curl/curl.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/services/http_transport.h"

namespace af {

namespace {

std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
    auto* s = static_cast<std::string*>(out);
    if (s->size() + size * n > 4 * 1024 * 1024) return 0;  // an answer this large is not ours
    s->append(data, size * n);
    return size * n;
}

// The exchange runs on a thread of its own, so that neither the game's frames nor the
// services' work wait for the network.
class CurlTransport final : public HttpTransport {
public:
    explicit CurlTransport(std::function<void()> answered) : answered_(std::move(answered)) {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        thread_ = std::thread([this] { run(); });
    }
    ~CurlTransport() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void start(Request request) override {
        {
            std::lock_guard lock(mutex_);
            request_ = std::move(request);
            pending_ = true;
            busy_ = true;
            answer_.reset();
        }
        wake_.notify_all();
    }
    std::optional<Response> take() override {
        std::lock_guard lock(mutex_);
        if (!answer_) return std::nullopt;
        busy_ = false;
        auto a = std::move(answer_);
        answer_.reset();
        return a;
    }
    bool inFlight() const override {
        std::lock_guard lock(mutex_);
        return busy_;
    }

private:
    void run() {
        CURL* curl = curl_easy_init();
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || pending_; });
            if (stopping_) break;
            Request r = std::move(request_);
            pending_ = false;
            lock.unlock();
            Response a = perform(curl, r);
            lock.lock();
            answer_ = std::move(a);
            lock.unlock();
            answered_();
            lock.lock();
        }
        lock.unlock();
        curl_easy_cleanup(curl);
    }

    static Response perform(CURL* curl, const Request& r) {
        Response a;
        if (!curl) {
            a.error = "no HTTP client";
            return a;
        }
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 15000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        std::string auth;
        if (!r.token.empty()) {
            auth = "Authorization: Bearer " + r.token;
            headers = curl_slist_append(headers, auth.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        if (r.method == "POST") {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.body.size()));
        }
        const CURLcode rc = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        if (rc != CURLE_OK) {
            a.status = 0;
            a.error = curl_easy_strerror(rc);
            a.body.clear();
            return a;
        }
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        a.status = static_cast<int>(status);
        return a;
    }

    std::function<void()> answered_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool pending_ = false;
    bool busy_ = false;
    Request request_;
    std::optional<Response> answer_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::make(std::function<void()> answered) {
    return std::make_unique<CurlTransport>(std::move(answered));
}

}  // namespace af
