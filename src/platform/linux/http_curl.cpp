// HTTP on libcurl's multi interface, in the calling thread: the thread sleeps on the transfer's sockets
// and curl's own timers, and wakes besides only when the caller's pump is due, so its window keeps
// answering while the network is slow and a silent server costs no work.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/curl/curl_handles.h"
#include "platform/linux/backends.h"
#include "platform/linux/curl_init.h"
#include "platform/linux/text_util.h"

namespace platform {

namespace {

// Longest sleep when curl has no timer of its own (it always has one while a deadline runs).
constexpr int kIdleWaitMs = 1000;
constexpr long kMaxRedirects = 5;

using lx::EasyDeleter;
using lx::MultiDeleter;

HttpResponse failure(std::string why) {
    HttpResponse r;
    r.error = std::move(why);
    return r;
}

// One transfer's state, reached from curl's callbacks.
struct Transfer {
    CURL* easy = nullptr;
    const HttpOptions* options = nullptr;
    HttpResponse response;
    bool overLimit = false;    // the body grew past maxBodyBytes
    bool headersDone = false;  // headersOnly: the final response's headers are in
    // An exception of the caller's progress callback (or a failed allocation), carried past curl's C
    // frames and thrown again once the transfer is over.
    std::exception_ptr thrown;
};

// Runs a callback's work; an exception ends the transfer (curl sees 0 bytes taken) and is kept.
template <class Work>
size_t guarded(Transfer& t, size_t n, Work work) {
    try {
        work();
        return n;
    } catch (...) {
        t.thrown = std::current_exception();
        return 0;
    }
}

void takeHeaderLine(Transfer& t, std::string_view line) {
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect, an interim 1xx or a proxy's CONNECT answer): only the
        // last one counts.
        t.response.headers.clear();
        t.response.body.clear();
        return;
    }
    const bool continuation = !line.empty() && (line.front() == ' ' || line.front() == '\t');
    line = lx::trim(line);
    if (line.empty()) {
        // The blank line that ends a header block. An interim 1xx answer or a redirect that curl follows
        // is not the final response.
        long code = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        const bool followed = code >= 300 && code < 400 && !t.response.header("Location").empty();
        if (followed && lx::locationLeadsToTls(t.response.header("Location"))) lx::loadTlsConfiguration();
        if (t.options->headersOnly && code >= 200 && !followed) t.headersDone = true;
        return;
    }
    if (continuation) {
        if (!t.response.headers.empty()) {
            auto& value = t.response.headers.back().second;
            if (!value.empty()) value += ' ';
            value += line;
        }
        return;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    t.response.headers.emplace_back(std::string(lx::trim(line.substr(0, colon))),
                                    std::string(lx::trim(line.substr(colon + 1))));
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    const size_t taken = guarded(t, n, [&] { takeHeaderLine(t, std::string_view(data, n)); });
    return t.headersDone ? 0 : taken;  // 0 ends the transfer: nothing more is wanted
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t.options->headersOnly) {
        t.headersDone = true;
        return 0;
    }
    if (n > t.options->maxBodyBytes - std::min(t.options->maxBodyBytes, t.response.body.size())) {
        t.overLimit = true;
        return 0;  // stops the transfer here; nothing more is read
    }
    return guarded(t, n, [&] {
        t.response.body.append(data, n);
        if (t.options->progress) {
            curl_off_t total = -1;
            curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            t.options->progress(t.response.body.size(), total > 0 ? static_cast<uint64_t>(total) : 0);
        }
    });
}

// A multi handle with its one easy handle. Kept between requests, so connections are reused.
struct Session {
    std::unique_ptr<CURLM, MultiDeleter> multi{curl_multi_init()};
    std::unique_ptr<CURL, EasyDeleter> easy{curl_easy_init()};
};

// Takes the easy handle out of the multi handle on every way out, also when the pump throws, and drops
// the options that point at the finished call's locals.
struct Attached {
    Session& s;
    explicit Attached(Session& session) : s(session) { curl_multi_add_handle(s.multi.get(), s.easy.get()); }
    ~Attached() {
        curl_multi_remove_handle(s.multi.get(), s.easy.get());
        curl_easy_setopt(s.easy.get(), CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(s.easy.get(), CURLOPT_HTTPHEADER, nullptr);
    }
};

// Sets a request's options on its easy handle. errorText and headers are the request's own and must
// outlive the transfer; t.easy and t.options must be set. Returns why not where it cannot be made.
std::string prepare(Transfer& t, char* errorText, lx::SList& headers, const std::string& url,
                    const std::string* postBody) {
    CURL* easy = t.easy;
    const HttpOptions& options = *t.options;
    lx::loadTlsConfigurationFor(url);
    // Keeps the connection cache, forgets every option of the previous request.
    curl_easy_reset(easy);
    for (std::string line : options.extraHeaderLines) {
        // curl ends every header line itself; a line end of ours would end the header block early.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.empty()) continue;
        if (!lx::appendLine(headers, line.c_str())) return "Out of memory for the request headers.";
    }

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    if (postBody) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postBody->data());
    }
    return {};
}

// The response of a transfer that ended with result; throws what a callback threw.
HttpResponse finish(Transfer& t, CURLcode result, const char* errorText) {
    if (t.thrown) std::rethrow_exception(t.thrown);
    if (t.overLimit)
        return failure("The answer was longer than " + std::to_string(t.options->maxBodyBytes) +
                       " bytes and was not read to its end.");
    if (t.headersDone) {
        // Stopped on purpose once the headers were in: the response is complete for this caller.
        result = CURLE_OK;
        t.response.body.clear();
    }
    if (result != CURLE_OK) {
        // A cut-off answer is no answer: nothing of it is handed on.
        return failure(errorText[0] ? lx::withTlsErrorTexts(std::string(lx::trim(errorText)))
                                    : curl_easy_strerror(result));
    }
    t.response.completed = true;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
    return std::move(t.response);
}

HttpResponse transfer(Session& s, const std::string& url, const std::string* postBody,
                      const HttpOptions& options) {
    CURL* easy = s.easy.get();
    if (!s.multi || !easy) return failure("The HTTP library could not be initialised.");
    Transfer t;
    t.easy = easy;
    t.options = &options;
    char errorText[CURL_ERROR_SIZE] = {};
    lx::SList headers;
    if (std::string why = prepare(t, errorText, headers, url, postBody); !why.empty())
        return failure(std::move(why));

    CURLcode result = CURLE_OK;
    {
        Attached attached(s);
        using Clock = std::chrono::steady_clock;
        auto msUntil = [](Clock::time_point t) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
            return static_cast<int>(std::max<decltype(ms)>(0, ms));
        };
        const auto pumpEvery = std::chrono::milliseconds(std::max(1, options.pumpIntervalMs));
        auto pumpDue = Clock::now();  // once before the first wait, then every pumpEvery
        bool advance = true;          // sockets are ready or curl's timer ran out: curl has work to do
        for (;;) {
            if (advance) {
                int running = 0;
                if (curl_multi_perform(s.multi.get(), &running) != CURLM_OK) {
                    result = CURLE_FAILED_INIT;
                    break;
                }
                if (!running) break;
            }
            if (options.pump && Clock::now() >= pumpDue) {
                options.pump();
                pumpDue = Clock::now() + pumpEvery;
            }
            // Sleep on the sockets until curl's next timer or the next pump, whichever comes first.
            long curlMs = -1;
            curl_multi_timeout(s.multi.get(), &curlMs);
            const auto curlDue = Clock::now() + std::chrono::milliseconds(curlMs < 0 ? kIdleWaitMs : curlMs);
            int waitMs = msUntil(curlDue);
            if (options.pump) waitMs = std::min(waitMs, msUntil(pumpDue));
            int ready = 0;
            if (waitMs > 0) curl_multi_poll(s.multi.get(), nullptr, 0, waitMs, &ready);
            advance = ready > 0 || Clock::now() >= curlDue || curlMs < 0;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(s.multi.get(), &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
    }
    return finish(t, result, errorText);
}

// GETs started ahead of need, all driven by one worker thread on one multi handle of their own.
// Destroying them before the answers are in ends the transfers at once.
class Prefetched {
public:
    explicit Prefetched(const std::vector<std::pair<std::string, HttpOptions>>& requests) {
        for (const auto& [url, options] : requests) {
            auto r = std::make_unique<Request>();
            r->url = url;
            r->options = options;
            r->options.pump = nullptr;  // the worker has nothing to pump; the waiting caller pumps
            r->options.pumpIntervalMs = 0;
            r->options.progress = nullptr;
            requests_.push_back(std::move(r));
        }
        for (auto& r : requests_) {
            r->easy.reset(curl_easy_init());
            r->t.easy = r->easy.get();
            r->t.options = &r->options;
            std::string why = !multi_ || !r->easy ? "The HTTP library could not be initialised."
                                                  : prepare(r->t, r->errorText, r->headers, r->url, nullptr);
            if (why.empty() && curl_multi_add_handle(multi_.get(), r->easy.get()) != CURLM_OK)
                why = "The request could not be made.";
            if (!why.empty()) {
                r->response = failure(std::move(why));
                r->done = true;
            } else {
                r->attached = true;
            }
        }
        worker_ = std::thread([this] { run(); });
    }
    ~Prefetched() {
        cancel_ = true;
        if (multi_) curl_multi_wakeup(multi_.get());
        if (worker_.joinable()) worker_.join();
        for (auto& r : requests_)
            if (r->attached) curl_multi_remove_handle(multi_.get(), r->easy.get());
    }
    Prefetched(const Prefetched&) = delete;
    Prefetched& operator=(const Prefetched&) = delete;

    // Takes the one answer this request may have, for wait(); -1 when none.
    int take(const std::string& url, const HttpOptions& options) {
        for (size_t i = 0; i < requests_.size(); ++i) {
            Request& r = *requests_[i];
            if (r.taken || r.url != url || !sameRequest(options, r.options)) continue;
            r.taken = true;
            return static_cast<int>(i);
        }
        return -1;
    }

    // The response, pumping the caller as its options say while the transfer is still under way.
    HttpResponse wait(int which, const HttpOptions& caller) {
        Request& r = *requests_[static_cast<size_t>(which)];
        const auto every = std::chrono::milliseconds(std::max(1, caller.pumpIntervalMs));
        if (caller.pump) caller.pump();  // as a request in the calling thread pumps before its first wait
        std::unique_lock lock(mutex_);
        while (!r.done) {
            if (!caller.pump) {
                doneChanged_.wait(lock, [&] { return r.done; });
                break;
            }
            if (doneChanged_.wait_for(lock, every, [&] { return r.done; })) break;
            lock.unlock();
            caller.pump();
            lock.lock();
        }
        return std::move(r.response);
    }

private:
    // One request with everything its transfer points at.
    struct Request {
        std::string url;
        HttpOptions options;
        std::unique_ptr<CURL, EasyDeleter> easy;
        Transfer t;
        char errorText[CURL_ERROR_SIZE] = {};
        lx::SList headers;
        bool attached = false;  // in the multi handle
        bool taken = false;     // handed to a get()
        bool done = false;      // under mutex_ once the worker runs
        HttpResponse response;
    };

    void settle(Request& r, HttpResponse response) {
        const std::lock_guard lock(mutex_);
        r.response = std::move(response);
        r.done = true;
        doneChanged_.notify_all();
    }

    void run() {
        bool failed = false;
        while (!cancel_) {
            int running = 0;
            if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
                failed = true;
                break;
            }
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                for (auto& r : requests_) {
                    if (r->easy.get() != msg->easy_handle) continue;
                    HttpResponse response;
                    try {
                        response = finish(r->t, msg->data.result, r->errorText);
                    } catch (...) {
                        response = failure("The request could not be made.");
                    }
                    settle(*r, std::move(response));
                }
            }
            if (!running) break;
            long curlMs = -1;
            curl_multi_timeout(multi_.get(), &curlMs);
            const int waitMs =
                static_cast<int>(curlMs < 0 ? kIdleWaitMs : std::min<long>(curlMs, kIdleWaitMs));
            if (waitMs > 0) curl_multi_poll(multi_.get(), nullptr, 0, waitMs, nullptr);
        }
        // Whatever is not in yet will not come: stopped, or the library failed.
        for (auto& r : requests_) {
            bool pending;
            {
                const std::lock_guard lock(mutex_);
                pending = !r->done;
            }
            if (pending)
                settle(*r, failure(failed ? "The HTTP library failed during the request."
                                          : "The request was stopped."));
        }
    }

    std::unique_ptr<CURLM, MultiDeleter> multi_{curl_multi_init()};
    std::vector<std::unique_ptr<Request>> requests_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    std::thread worker_;  // last: it starts once everything it uses is there
};

}  // namespace

struct CurlHttp::Impl {
    std::unique_ptr<Session> session;
    bool busy = false;
    std::unique_ptr<Prefetched> prefetched;

    HttpResponse run(const std::string& url, const std::string* body, const HttpOptions& options) {
        if (busy) {
            // A request started from inside another one's pump gets handles of its own.
            Session nested;
            return transfer(nested, url, body, options);
        }
        if (!session) session = std::make_unique<Session>();
        busy = true;
        struct Release {
            bool& b;
            ~Release() { b = false; }
        } release{busy};
        return transfer(*session, url, body, options);
    }
};

CurlHttp::CurlHttp() : impl_(std::make_unique<Impl>()) { lx::initCurl(); }

CurlHttp::~CurlHttp() = default;

HttpResponse CurlHttp::get(const std::string& url, const HttpOptions& options) {
    if (impl_->prefetched) {
        if (const int which = impl_->prefetched->take(url, options); which >= 0)
            return impl_->prefetched->wait(which, options);
    }
    return impl_->run(url, nullptr, options);
}

void CurlHttp::prefetch(const std::vector<std::pair<std::string, HttpOptions>>& requests) {
    impl_->prefetched.reset();  // answers of an earlier run that nobody took
    if (requests.empty()) return;
    try {
        impl_->prefetched = std::make_unique<Prefetched>(requests);
    } catch (...) {
        // No thread to be had: get() asks in the calling thread as usual.
    }
}

HttpResponse CurlHttp::post(const std::string& url, const std::string& body, const HttpOptions& options) {
    return impl_->run(url, &body, options);
}

}  // namespace platform
