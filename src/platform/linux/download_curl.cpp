// Streamed HTTP transfers on libcurl's multi interface, in the calling thread: each piece of the body
// goes to the caller as it arrives, so a big download never sits in memory, and the caller's pump runs
// between polls and between pieces, so its window keeps answering while bytes flow.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/curl/curl_handles.h"
#include "platform/linux/backends.h"
#include "platform/linux/curl_init.h"
#include "platform/linux/text_util.h"

namespace platform {

namespace {

// Longest wait inside one poll, and the longest time between two pumps while data arrives.
constexpr int kPollMs = 10;
constexpr auto kPumpEvery = std::chrono::milliseconds(10);
constexpr long kMaxRedirects = 5;
// Bigger pieces than curl's 16 KiB default: fewer callbacks and writes on a fast link.
constexpr long kBufferSize = 256 * 1024;

using lx::EasyDeleter;
using lx::MultiDeleter;
using lx::startsWithNoCase;

struct Stream {
    CURL* easy = nullptr;
    const HttpStreamRequest* request = nullptr;
    HttpStreamResult result;
    bool headSent = false;   // request->response has been called
    bool gotHeader = false;  // the first header line has arrived
    std::chrono::steady_clock::time_point lastPump = std::chrono::steady_clock::now();
    // An exception of a callback, carried past curl's C frames and thrown again once the transfer is over.
    std::exception_ptr thrown;

    void state(HttpState s) {
        if (request->state) request->state(s);
    }
    bool cancelled() const { return request->cancelled && request->cancelled(); }

    void pumpIfDue() {
        if (!request->pump) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPump < kPumpEvery) return;
        lastPump = now;
        request->pump();
    }

    // Hands the final response's head on, once; false when the caller refused it.
    bool sendHead() {
        if (headSent) return true;
        headSent = true;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.head.status);
        if (request->response && !request->response(result.head)) {
            result.stopped = true;
            return false;
        }
        return true;
    }
};

// Runs a callback's work; an exception ends the transfer and is kept for the caller.
template <class Work>
auto guarded(Stream& s, decltype(std::declval<Work>()()) failed, Work work) {
    try {
        return work();
    } catch (...) {
        s.thrown = std::current_exception();
        return failed;
    }
}

void takeHeaderLine(Stream& s, std::string_view line) {
    if (line.starts_with("HTTP/")) {
        // A new response begins (a redirect, an interim 1xx, a proxy's CONNECT answer): the last counts.
        s.result.head.headers.clear();
        line = lx::trim(line);
        const size_t code = line.find(' ');
        const size_t text = code == std::string_view::npos ? code : line.find(' ', code + 1);
        s.result.head.reason =
            text == std::string_view::npos ? std::string() : std::string(lx::trim(line.substr(text + 1)));
        return;
    }
    const bool continuation = !line.empty() && (line.front() == ' ' || line.front() == '\t');
    line = lx::trim(line);
    if (line.empty()) return;
    auto& headers = s.result.head.headers;
    if (continuation) {
        if (!headers.empty()) {
            auto& value = headers.back().second;
            if (!value.empty()) value += ' ';
            value += line;
        }
        return;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    headers.emplace_back(std::string(lx::trim(line.substr(0, colon))),
                         std::string(lx::trim(line.substr(colon + 1))));
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& s = *static_cast<Stream*>(user);
    const size_t n = size * count;
    return guarded(s, size_t{0}, [&] {
        if (!s.gotHeader) {
            s.gotHeader = true;
            s.state(HttpState::RequestSent);
            s.state(HttpState::Receiving);
        }
        takeHeaderLine(s, std::string_view(data, n));
        return n;
    });
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& s = *static_cast<Stream*>(user);
    const size_t n = size * count;
    return guarded(s, size_t{0}, [&]() -> size_t {
        if (s.cancelled()) {
            s.result.stopped = true;
            return 0;
        }
        if (!s.sendHead()) return 0;
        if (s.request->data && !s.request->data(data, n)) {
            s.result.stopped = true;
            return 0;
        }
        s.result.received += n;
        s.pumpIfDue();
        return n;
    });
}

int onSocketOptions(void* user, curl_socket_t, curlsocktype) {
    auto& s = *static_cast<Stream*>(user);
    return guarded(s, int{CURL_SOCKOPT_ERROR}, [&] {
        s.state(HttpState::Resolved);
        s.state(HttpState::Connecting);
        return int{CURL_SOCKOPT_OK};
    });
}

int onPrerequest(void* user, char*, char*, int, int) {
    auto& s = *static_cast<Stream*>(user);
    return guarded(s, int{CURL_PREREQFUNC_ABORT}, [&] {
        s.state(HttpState::Connected);
        s.state(HttpState::Requesting);
        return int{CURL_PREREQFUNC_OK};
    });
}

HttpStreamResult failed(int code, std::string why) {
    HttpStreamResult r;
    r.errorCode = code;
    r.error = std::move(why);
    return r;
}

}  // namespace

HttpStreamResult CurlHttp::stream(const std::string& url, const HttpStreamRequest& request) {
    // Handles of its own: a stream may be started from inside another transfer's pump.
    std::unique_ptr<CURLM, MultiDeleter> multi{curl_multi_init()};
    std::unique_ptr<CURL, EasyDeleter> handle{curl_easy_init()};
    CURL* easy = handle.get();
    if (!multi || !easy) return failed(CURLE_FAILED_INIT, "The HTTP library could not be initialised.");
    lx::loadTlsConfiguration();  // a download may be redirected to HTTPS at any step

    Stream s;
    s.easy = easy;
    s.request = &request;
    char errorText[CURL_ERROR_SIZE] = {};

    lx::SList headers;
    for (std::string line : request.extraHeaderLines) {
        // curl ends every header line itself; a line end of ours would end the header block early.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.empty()) continue;
        if (!lx::appendLine(headers, line.c_str()))
            return failed(CURLE_OUT_OF_MEMORY, "Out of memory for the request headers.");
    }

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // What began over HTTPS stays on HTTPS: a redirect must not hand the transfer to plain HTTP.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     startsWithNoCase(url, "https:") ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    // A transfer that has stalled or crawls (under the minimum rate for that long) has failed.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, request.minBytesPerSecond));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, (request.stallTimeoutMs + 999) / 1000));
    if (request.totalTimeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, onSocketOptions);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &s);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onPrerequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &s);
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    } else if (request.method != "GET") {
        return failed(CURLE_UNSUPPORTED_PROTOCOL, "Unsupported request method " + request.method + ".");
    }

    s.state(HttpState::Resolving);
    CURLcode code = CURLE_OK;
    curl_multi_add_handle(multi.get(), easy);
    for (int running = 1; running;) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (!running || s.thrown || s.result.stopped) break;
        if (s.cancelled()) {
            s.result.stopped = true;
            break;
        }
        s.pumpIfDue();
        if (s.thrown) break;
        curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    int left = 0;
    bool done = false;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
            code = msg->data.result;
            done = true;
        }
    if (!done && code == CURLE_OK) code = CURLE_ABORTED_BY_CALLBACK;  // left before the end
    curl_multi_remove_handle(multi.get(), easy);

    if (s.thrown) std::rethrow_exception(s.thrown);
    HttpStreamResult& r = s.result;
    if (code == CURLE_OK && !r.stopped && !s.sendHead()) code = CURLE_ABORTED_BY_CALLBACK;
    if (code != CURLE_OK || r.stopped) {
        if (r.head.status == 0) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.head.status);
        r.errorCode = r.stopped ? CURLE_ABORTED_BY_CALLBACK : static_cast<int>(code);
        r.error = r.stopped      ? "The transfer was stopped."
                  : errorText[0] ? lx::withTlsErrorTexts(std::string(lx::trim(errorText)))
                                 : curl_easy_strerror(code);
        if (!r.stopped) s.state(HttpState::Error);
        return std::move(r);
    }
    r.completed = true;
    s.state(HttpState::ResponseReceived);
    s.state(HttpState::Disconnecting);
    s.state(HttpState::Disconnected);
    return std::move(r);
}

}  // namespace platform
