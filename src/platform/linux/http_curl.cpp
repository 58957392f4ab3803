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

#include "platform/linux/backends.h"
#include "platform/linux/curl_handles.h"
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

// cancel, when given, ends the transfer as soon as it is set (a curl_multi_wakeup breaks the wait).
HttpResponse transfer(Session& s, const std::string& url, const std::string* postBody,
                      const HttpOptions& options, const std::atomic<bool>* cancel = nullptr) {
    CURL* easy = s.easy.get();
    if (!s.multi || !easy) return failure("The HTTP library could not be initialised.");
    lx::loadTlsConfigurationFor(url);
    // Keeps the connection cache, forgets every option of the previous request.
    curl_easy_reset(easy);

    Transfer t;
    t.easy = easy;
    t.options = &options;
    char errorText[CURL_ERROR_SIZE] = {};

    lx::SList headers;
    for (std::string line : options.extraHeaderLines) {
        // curl ends every header line itself; a line end of ours would end the header block early.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.empty()) continue;
        if (!lx::appendLine(headers, line.c_str())) return failure("Out of memory for the request headers.");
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
            if (cancel && cancel->load()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            advance = ready > 0 || Clock::now() >= curlDue || curlMs < 0;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(s.multi.get(), &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
    }

    if (t.thrown) std::rethrow_exception(t.thrown);
    if (t.overLimit)
        return failure("The answer was longer than " + std::to_string(options.maxBodyBytes) +
                       " bytes and was not read to its end.");
    if (t.headersDone) {
        // Stopped on purpose once the headers were in: the response is complete for this caller.
        result = CURLE_OK;
        t.response.body.clear();
    }
    if (result != CURLE_OK) {
        // A cut-off answer is no answer: nothing of it is handed on.
        return failure(errorText[0] ? std::string(lx::trim(errorText)) : curl_easy_strerror(result));
    }
    t.response.completed = true;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t.response.status);
    return std::move(t.response);
}

// A GET started ahead of need on a worker thread with handles of its own. Destroying it before the
// answer is in ends the transfer at once.
class Prefetched {
public:
    Prefetched(std::string url, const HttpOptions& options) : url_(std::move(url)), options_(options) {
        options_.pump = nullptr;  // the worker has nothing to pump; the waiting caller pumps
        options_.pumpIntervalMs = 0;
        options_.progress = nullptr;
        worker_ = std::thread([this] { run(); });
    }
    ~Prefetched() {
        cancel_ = true;
        if (session_.multi) curl_multi_wakeup(session_.multi.get());
        worker_.join();
    }
    Prefetched(const Prefetched&) = delete;
    Prefetched& operator=(const Prefetched&) = delete;

    bool answers(const std::string& url, const HttpOptions& options) const {
        return url == url_ && sameRequest(options, options_);
    }

    // The response, pumping the caller as its options say while the transfer is still under way.
    HttpResponse wait(const HttpOptions& caller) {
        const auto every = std::chrono::milliseconds(std::max(1, caller.pumpIntervalMs));
        if (caller.pump) caller.pump();  // as a request in the calling thread pumps before its first wait
        std::unique_lock lock(mutex_);
        while (!done_) {
            if (!caller.pump) {
                doneChanged_.wait(lock, [this] { return done_; });
                break;
            }
            if (doneChanged_.wait_for(lock, every, [this] { return done_; })) break;
            lock.unlock();
            caller.pump();
            lock.lock();
        }
        return std::move(response_);
    }

private:
    void run() {
        HttpResponse r;
        try {
            r = transfer(session_, url_, nullptr, options_, &cancel_);
        } catch (...) {
            r = failure("The request could not be made.");
        }
        const std::lock_guard lock(mutex_);
        response_ = std::move(r);
        done_ = true;
        doneChanged_.notify_all();
    }

    const std::string url_;
    HttpOptions options_;
    Session session_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    HttpResponse response_;
    std::thread worker_;  // last: it starts once everything it uses is there
};

}  // namespace

struct CurlHttp::Impl {
    std::unique_ptr<Session> session;
    bool busy = false;
    std::vector<std::unique_ptr<Prefetched>> prefetched;

    // The prefetched transfer for this request, taken out of the list; nothing when there is none.
    std::unique_ptr<Prefetched> take(const std::string& url, const HttpOptions& options) {
        for (auto it = prefetched.begin(); it != prefetched.end(); ++it) {
            if (!(*it)->answers(url, options)) continue;
            auto p = std::move(*it);
            prefetched.erase(it);
            return p;
        }
        return nullptr;
    }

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
    if (auto p = impl_->take(url, options)) return p->wait(options);
    return impl_->run(url, nullptr, options);
}

void CurlHttp::prefetch(const std::vector<std::pair<std::string, HttpOptions>>& requests) {
    impl_->prefetched.clear();  // answers of an earlier run that nobody took
    for (const auto& [url, options] : requests) {
        try {
            impl_->prefetched.push_back(std::make_unique<Prefetched>(url, options));
        } catch (...) {
            // No thread to be had: get() asks in the calling thread as usual.
        }
    }
}

HttpResponse CurlHttp::post(const std::string& url, const std::string& body, const HttpOptions& options) {
    return impl_->run(url, &body, options);
}

}  // namespace platform
