/*
 * Makes HTTP exchanges with libcurl, opened at run time through dlopen, on one worker thread per
 * transport. start() stores the request under the mutex and wakes run(), which calls perform()
 * with the mutex released, stores the answer and then calls the `answered` callback. The caller
 * collects the answer with take(), which is also what ends the exchange for inFlight(). A libcurl
 * that cannot be loaded is not fatal: a request is then answered with status 0 and the reason.
 */
#include <curl/curl.h>
#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/services/http_transport.h"

namespace af {

namespace {

// libcurl and the many libraries behind it are loaded when the first exchange is made
// rather than at exec: most starts never go online, and every library loaded at exec is
// paid for before the window can show.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    std::string problem;  // why there is none, when there is none

    // Loaded on first use; see ok() and `problem`.
    static const Curl& get() {
        // A function-local static is initialised once even when the threads of several transports
        // arrive together, so globalInit runs at most once in the process.
        static const Curl c = load();
        return c;
    }
    bool ok() const { return problem.empty(); }

private:
    static Curl load() {
        Curl c;
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            // dlerror() may return null, which must not reach std::string.
            const char* why = dlerror();
            c.problem = std::string("no HTTP client (") + (why ? why : "libcurl.so.4 not found") + ")";
            return c;
        }
        // Kept loaded for the process: a transport may be made again at any time.
        bool all = true;
        // Casts each symbol to the type the curl header declares. One missing name leaves `all`
        // false, and the whole set then counts as unusable.
        auto take = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn;
        };
        take(c.globalInit, "curl_global_init");
        take(c.easyInit, "curl_easy_init");
        take(c.easyCleanup, "curl_easy_cleanup");
        take(c.easyReset, "curl_easy_reset");
        take(c.easySetopt, "curl_easy_setopt");
        take(c.easyPerform, "curl_easy_perform");
        take(c.easyStrerror, "curl_easy_strerror");
        take(c.easyGetinfo, "curl_easy_getinfo");
        take(c.slistAppend, "curl_slist_append");
        take(c.slistFreeAll, "curl_slist_free_all");
        if (!all) {
            c.problem = "no HTTP client (libcurl.so.4 lacks a function the game needs)";
            return c;
        }
        c.globalInit(CURL_GLOBAL_DEFAULT);
        return c;
    }
};

// libcurl takes a result other than size * n as a write error and ends the transfer, so an answer
// of more than 4194304 bytes leaves perform() with status 0 and an empty body.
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
        thread_ = std::thread([this] { run(); });
    }
    // The join waits for an exchange under way, which the 15 s limit in perform() bounds.
    // answered_ may still be called meanwhile, so what it uses must outlive the transport. A
    // request not yet picked up is dropped, because run() tests stopping_ first.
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
        // Cleared here rather than on arrival, so inFlight() stays true until the answer has been
        // collected.
        busy_ = false;
        auto a = std::move(answer_);
        // A moved-from optional still holds a value; without the reset the next take() would
        // return an emptied answer.
        answer_.reset();
        return a;
    }
    bool inFlight() const override {
        std::lock_guard lock(mutex_);
        return busy_;
    }

private:
    void run() {
        // Loaded on this thread, so that the game's own does not wait for it.
        const Curl& lib = Curl::get();
        // The handle is created, used and cleaned up on this thread alone, and is kept between
        // requests.
        CURL* curl = lib.ok() ? lib.easyInit() : nullptr;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || pending_; });
            if (stopping_) break;
            Request r = std::move(request_);
            pending_ = false;
            // Released for the exchange, so that take() and inFlight() never wait for the network.
            lock.unlock();
            Response a = perform(lib, curl, r);
            lock.lock();
            answer_ = std::move(a);
            // The mutex is not recursive, so it must be free before the callback, which may call
            // take() or start() itself.
            lock.unlock();
            answered_();
            lock.lock();
        }
        lock.unlock();
        if (curl) lib.easyCleanup(curl);
    }

    static Response perform(const Curl& lib, CURL* curl, const Request& r) {
        Response a;
        if (!curl) {
            a.error = lib.ok() ? "no HTTP client" : lib.problem;
            return a;
        }
        // Forgets the options of the last request, such as its POST body, but keeps open
        // connections for reuse.
        lib.easyReset(curl);
        lib.easySetopt(curl, CURLOPT_URL, r.url.c_str());
        lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for its timeouts, which does not suit a process with
        // several threads.
        lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
        lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
        // Limits the whole exchange, the 3 s for connecting included.
        lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, 15000L);
        lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, collect);
        lib.easySetopt(curl, CURLOPT_WRITEDATA, &a.body);
        curl_slist* headers = lib.slistAppend(nullptr, "Content-Type: application/json");
        std::string auth;
        if (!r.token.empty()) {
            auth = "Authorization: Bearer " + r.token;
            headers = lib.slistAppend(headers, auth.c_str());
        }
        lib.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
        // Any other method goes out as a GET, the default after the reset.
        if (r.method == "POST") {
            lib.easySetopt(curl, CURLOPT_POST, 1L);
            // libcurl does not copy this body; it stays valid because run() holds the request
            // until perform() returns. The explicit size lets it contain zero bytes.
            lib.easySetopt(curl, CURLOPT_POSTFIELDS, r.body.data());
            lib.easySetopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.body.size()));
        }
        const CURLcode rc = lib.easyPerform(curl);
        lib.slistFreeAll(headers);
        // Only a failed transfer ends here. An HTTP error such as 404 is CURLE_OK and is returned
        // with its status and body.
        if (rc != CURLE_OK) {
            a.status = 0;
            a.error = lib.easyStrerror(rc);
            // Drops whatever part of the body came before the failure.
            a.body.clear();
            return a;
        }
        long status = 0;
        lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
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
