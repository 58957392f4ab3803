// HTTP through WinINet. (wininet.h and winhttp.h declare the same names: only the first is used here.)
#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"

namespace platform {

namespace {

struct InetHandle {
    HINTERNET h = nullptr;
    InetHandle() = default;
    explicit InetHandle(HINTERNET x) : h(x) {}
    InetHandle(const InetHandle&) = delete;
    InetHandle& operator=(const InetHandle&) = delete;
    ~InetHandle() { close(); }
    void close() {
        if (h) InternetCloseHandle(h);
        h = nullptr;
    }
};

std::string lastInetError(const char* what) {
    const DWORD e = GetLastError();
    std::string text = what;
    text += ": ";
    if (e == ERROR_INTERNET_TIMEOUT) return text + "Operation timed out";
    if (e == ERROR_INTERNET_CANNOT_CONNECT) return text + "Could not connect to the server";
    if (e == ERROR_INTERNET_NAME_NOT_RESOLVED) return text + "Could not resolve the host name";
    if (e == ERROR_INTERNET_CONNECTION_RESET || e == ERROR_INTERNET_CONNECTION_ABORTED)
        return text + "The connection was cut";
    wchar_t buffer[512] = {};
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   GetModuleHandleW(L"wininet.dll"), e, 0, buffer, 512, nullptr);
    std::string words = n ? win::narrow(std::wstring_view(buffer, n)) : win::errorText(e);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
    return text + words + " (" + std::to_string(e) + ")";
}

// "Name: value" lines of the raw headers, the status line left out.
std::vector<std::pair<std::string, std::string>> parseHeaders(const std::string& raw, std::string* reason) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    bool first = true;
    while (pos < raw.size()) {
        size_t end = raw.find("\r\n", pos);
        if (end == std::string::npos) end = raw.size();
        const std::string line = raw.substr(pos, end - pos);
        pos = end + 2;
        if (first) {
            first = false;
            // "HTTP/1.1 404 Not Found"
            const size_t a = line.find(' ');
            const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
            if (reason && b != std::string::npos) *reason = line.substr(b + 1);
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        size_t v = colon + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
        out.emplace_back(line.substr(0, colon), line.substr(v));
    }
    return out;
}

struct Target {
    std::wstring host, path;
    INTERNET_PORT port = 0;
    bool secure = false;
};

bool crack(const std::string& url, Target& t) {
    const std::wstring w = win::widen(url);
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = {}, path[4096] = {}, extra[4096] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 4096;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 4096;
    if (!InternetCrackUrlW(w.c_str(), static_cast<DWORD>(w.size()), 0, &parts)) return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
    t.host = host;
    t.path = std::wstring(path) + extra;
    if (t.path.empty()) t.path = L"/";
    t.port = parts.nPort;
    t.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return true;
}

// One request's handles; closing them (from any thread) ends what blocks on them.
struct Connection {
    InetHandle session, connect, request;
    std::string error;

    bool open(const std::string& url, const std::string& method, long connectMs, long receiveMs,
              const std::vector<std::string>& headerLines, const std::string& body, const Target& t) {
        (void)url;
        session.h = InternetOpenW(L"Nimbrel", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        if (!session.h) return fail("Cannot start WinINet");
        DWORD c = static_cast<DWORD>(connectMs), r = static_cast<DWORD>(receiveMs);
        InternetSetOptionW(session.h, INTERNET_OPTION_CONNECT_TIMEOUT, &c, sizeof c);
        InternetSetOptionW(session.h, INTERNET_OPTION_RECEIVE_TIMEOUT, &r, sizeof r);
        InternetSetOptionW(session.h, INTERNET_OPTION_SEND_TIMEOUT, &r, sizeof r);
        DWORD retries = 0;
        InternetSetOptionW(session.h, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries);
        connect.h = InternetConnectW(session.h, t.host.c_str(), t.port, nullptr, nullptr,
                                     INTERNET_SERVICE_HTTP, 0, 0);
        if (!connect.h) return fail("Cannot connect");
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                      INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH;
        if (t.secure) flags |= INTERNET_FLAG_SECURE;
        request.h = HttpOpenRequestW(connect.h, win::widen(method).c_str(), t.path.c_str(), nullptr, nullptr,
                                     nullptr, flags, 0);
        if (!request.h) return fail("Cannot open the request");
        std::wstring headers;
        for (const auto& line : headerLines) {
            std::string clean;
            for (char ch : line)
                if (ch != '\r' && ch != '\n') clean += ch;
            if (clean.empty()) continue;
            headers += win::widen(clean) + L"\r\n";
        }
        if (!HttpSendRequestW(request.h, headers.empty() ? nullptr : headers.c_str(),
                              static_cast<DWORD>(headers.size()), const_cast<char*>(body.data()),
                              static_cast<DWORD>(body.size())))
            return fail("The request failed");
        return true;
    }
    bool fail(const char* what) {
        error = lastInetError(what);
        return false;
    }
    HttpResponseHead head() {
        HttpResponseHead h;
        DWORD status = 0, size = sizeof status;
        if (HttpQueryInfoW(request.h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                           nullptr))
            h.status = static_cast<long>(status);
        DWORD bytes = 0;
        HttpQueryInfoW(request.h, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &bytes, nullptr);
        if (bytes) {
            std::wstring raw(bytes / sizeof(wchar_t) + 1, L'\0');
            if (HttpQueryInfoW(request.h, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &bytes, nullptr)) {
                raw.resize(bytes / sizeof(wchar_t));
                h.headers = parseHeaders(win::narrow(raw), &h.reason);
            }
        }
        return h;
    }
    void closeAll() {
        request.close();
        connect.close();
        session.close();
    }
};

// What the worker and the waiting caller share.
struct Shared {
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> abandoned{false};
    std::atomic<uint64_t> received{0}, total{0};
    HttpResponse response;
    Connection connection;
};

void runRequest(Shared& s, const std::string& url, const std::string& method, const std::string& body,
                const HttpOptions& o) {
    HttpResponse r;
    Target t;
    if (!crack(url, t)) {
        r.error = "Not an HTTP address: " + url;
    } else if (s.connection.open(url, method, o.connectTimeoutMs, o.totalTimeoutMs, o.extraHeaderLines, body,
                                 t)) {
        const HttpResponseHead head = s.connection.head();
        r.status = head.status;
        r.headers = head.headers;
        const std::string length = head.header("Content-Length");
        if (!length.empty()) s.total = std::strtoull(length.c_str(), nullptr, 10);
        bool ok = true;
        if (!o.headersOnly) {
            char buffer[16384];
            for (;;) {
                DWORD got = 0;
                if (!InternetReadFile(s.connection.request.h, buffer, sizeof buffer, &got)) {
                    r.error = s.abandoned ? std::string() : lastInetError("The answer was cut off");
                    ok = false;
                    break;
                }
                if (got == 0) break;
                if (r.body.size() + got > o.maxBodyBytes) {
                    r.error = "The answer is larger than " + std::to_string(o.maxBodyBytes) + " bytes";
                    ok = false;
                    break;
                }
                r.body.append(buffer, got);
                s.received = r.body.size();
            }
        }
        if (ok)
            r.completed = true;
        else
            r.body.clear(), r.headers.clear(), r.status = 0;
    } else {
        r.error = s.connection.error;
    }
    std::lock_guard<std::mutex> lock(s.m);
    s.response = std::move(r);
    s.finished = true;
    s.done.notify_all();
}

HttpResponse transfer(const std::string& url, const std::string& method, const std::string& body,
                      const HttpOptions& o) {
    auto s = std::make_shared<Shared>();
    std::thread worker([s, url, method, body, o] { runRequest(*s, url, method, body, o); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.totalTimeoutMs);
    const auto interval = std::chrono::milliseconds(o.pumpIntervalMs > 0 ? o.pumpIntervalMs : 20);
    uint64_t reported = 0;
    bool timedOut = false;
    {
        std::unique_lock<std::mutex> lock(s->m);
        while (!s->finished) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                timedOut = true;
                break;
            }
            s->done.wait_for(lock, std::min<std::chrono::steady_clock::duration>(interval, deadline - now));
            if (s->finished) break;
            lock.unlock();
            if (o.pump) o.pump();
            if (o.progress && s->received != reported) o.progress(reported = s->received, s->total);
            lock.lock();
        }
    }
    if (timedOut) {
        // A blocked WinINet call does not always end when its handles are closed (nor at its receive
        // deadline while it waits for the response's head), so the worker is left to finish on its own:
        // it owns the handles, and what it shares with us lives as long as either side needs it.
        s->abandoned = true;
        worker.detach();
        HttpResponse r;
        r.error = "Operation timed out after " + std::to_string(o.totalTimeoutMs) + " milliseconds";
        return r;
    }
    worker.join();
    s->connection.closeAll();
    HttpResponse r = std::move(s->response);
    if (o.progress && r.completed && r.body.size() != reported) o.progress(r.body.size(), s->total);
    return r;
}

}  // namespace

// A GET started ahead of need on a thread of its own; its transfer keeps its own deadline, so the
// thread ends by then whatever the server does.
struct WinInetHttp::Prefetched {
    std::string url;
    HttpOptions options;
    std::shared_ptr<Shared> done;  // reused only for its lock, signal and response
    std::thread worker;
};

WinInetHttp::WinInetHttp() = default;

WinInetHttp::~WinInetHttp() {
    for (auto& p : prefetched_)
        if (p->worker.joinable()) p->worker.join();
}

void WinInetHttp::prefetch(const std::vector<std::pair<std::string, HttpOptions>>& requests) {
    for (auto& p : prefetched_)
        if (p->worker.joinable()) p->worker.join();  // each ends by its own deadline
    prefetched_.clear();
    for (const auto& [url, options] : requests) {
        auto p = std::make_unique<Prefetched>();
        p->url = url;
        p->options = options;
        p->options.pump = nullptr;  // the waiting caller pumps
        p->options.progress = nullptr;
        p->done = std::make_shared<Shared>();
        p->worker = std::thread([done = p->done, url = p->url, o = p->options] {
            HttpResponse r = transfer(url, "GET", {}, o);
            std::lock_guard<std::mutex> lock(done->m);
            done->response = std::move(r);
            done->finished = true;
            done->done.notify_all();
        });
        prefetched_.push_back(std::move(p));
    }
}

HttpResponse WinInetHttp::get(const std::string& url, const HttpOptions& options) {
    for (auto it = prefetched_.begin(); it != prefetched_.end(); ++it) {
        Prefetched& p = **it;
        if (p.url != url || !sameRequest(p.options, options)) continue;
        const auto interval =
            std::chrono::milliseconds(options.pumpIntervalMs > 0 ? options.pumpIntervalMs : 20);
        std::unique_lock<std::mutex> lock(p.done->m);
        while (!p.done->finished) {
            p.done->done.wait_for(lock, interval);
            if (p.done->finished) break;
            lock.unlock();
            if (options.pump) options.pump();
            lock.lock();
        }
        HttpResponse r = std::move(p.done->response);
        lock.unlock();
        p.worker.join();
        prefetched_.erase(it);  // one get() per prefetched answer
        if (options.progress && r.completed) options.progress(r.body.size(), r.body.size());
        return r;
    }
    return transfer(url, "GET", {}, options);
}

HttpResponse WinInetHttp::post(const std::string& url, const std::string& body, const HttpOptions& options) {
    // The form type unless the caller names one, as libcurl does for the Linux client.
    HttpOptions o = options;
    bool typed = false;
    for (const auto& line : o.extraHeaderLines)
        typed = typed || (line.size() >= 13 && _strnicmp(line.c_str(), "Content-Type:", 13) == 0);
    if (!typed) o.extraHeaderLines.push_back("Content-Type: application/x-www-form-urlencoded");
    return transfer(url, "POST", body, o);
}

namespace {

// What a streamed transfer's worker hands to the calling thread, which runs every callback.
struct StreamShared {
    std::mutex m;
    std::condition_variable changed;
    std::vector<HttpState> states;
    bool headReady = false;
    HttpResponseHead head;
    std::vector<std::string> pieces;
    bool finished = false, ok = false;
    int errorCode = 0;
    std::string error;
    bool stop = false;  // the caller wants no more
    Connection connection;
};

constexpr size_t kStreamPiecesAhead = 8;  // pieces read ahead of the caller before the worker waits

void runStream(StreamShared& s, const std::string& url, const HttpStreamRequest& r) {
    auto post = [&](auto&& change) {
        std::lock_guard<std::mutex> lock(s.m);
        change();
        s.changed.notify_all();
    };
    Target t;
    const bool cracked = crack(url, t);
    if (cracked) post([&] { s.states.push_back(HttpState::Connecting); });
    if (!cracked || !s.connection.open(url, r.method, r.connectTimeoutMs, r.stallTimeoutMs,
                                       r.extraHeaderLines, r.body, t)) {
        const int code = static_cast<int>(GetLastError());
        const std::string why = cracked ? s.connection.error : "Not an HTTP address: " + url;
        post([&] {
            s.errorCode = code;
            s.error = why;
            s.finished = true;
        });
        return;
    }
    HttpResponseHead head = s.connection.head();
    post([&] {
        s.states.push_back(HttpState::RequestSent);
        s.states.push_back(HttpState::Receiving);
        s.head = std::move(head);
        s.headReady = true;
    });
    char buffer[16384];
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(s.m);
            s.changed.wait(lock, [&] { return s.stop || s.pieces.size() < kStreamPiecesAhead; });
            if (s.stop) break;
        }
        DWORD got = 0;
        if (!InternetReadFile(s.connection.request.h, buffer, sizeof buffer, &got)) {
            const int code = static_cast<int>(GetLastError());
            const std::string why = lastInetError("The answer was cut off");
            post([&] {
                s.errorCode = code;
                s.error = why;
            });
            break;
        }
        if (got == 0) {
            post([&] { s.ok = true; });
            break;
        }
        post([&] { s.pieces.emplace_back(buffer, got); });
    }
    s.connection.closeAll();
    post([&] { s.finished = true; });
}

}  // namespace

HttpStreamResult WinInetHttp::stream(const std::string& url, const HttpStreamRequest& request) {
    // The transfer runs on a worker; the callbacks, the pump and the deadlines here, in the calling
    // thread. A worker blocked in WinINet past a deadline is left to end on its own (see transfer()).
    if (request.method != "GET" && request.method != "POST") {
        HttpStreamResult r;
        r.error = "Unsupported request method " + request.method + ".";
        return r;
    }
    auto s = std::make_shared<StreamShared>();
    std::thread worker([s, url, request] { runStream(*s, url, request); });
    HttpStreamResult result;
    std::exception_ptr thrown;
    bool timedOut = false, headSent = false, tooSlow = false, pastDeadline = false;
    const auto started = std::chrono::steady_clock::now();
    auto lastActivity = started;
    // The rate is measured over windows of stallTimeoutMs once the head is in, as the Linux backend does.
    auto windowStart = started;
    uint64_t windowBytes = 0;
    const auto interval = std::chrono::milliseconds(20);
    if (request.state) request.state(HttpState::Resolving);
    try {
        for (;;) {
            std::vector<HttpState> states;
            std::vector<std::string> pieces;
            bool headNow = false, finished = false;
            {
                std::unique_lock<std::mutex> lock(s->m);
                s->changed.wait_for(lock, interval, [&] {
                    return s->finished || !s->states.empty() || !s->pieces.empty() ||
                           (s->headReady && !headSent);
                });
                states.swap(s->states);
                pieces.swap(s->pieces);
                headNow = s->headReady && !headSent;
                if (headNow) result.head = s->head;
                finished = s->finished && s->pieces.empty();
                s->changed.notify_all();  // room for the worker
            }
            const auto now = std::chrono::steady_clock::now();
            if (!states.empty() || headNow || !pieces.empty()) lastActivity = now;
            for (HttpState st : states)
                if (request.state) request.state(st);
            if (headNow) {
                headSent = true;
                if (request.response && !request.response(result.head)) result.stopped = true;
            }
            for (const auto& piece : pieces) {
                if (result.stopped) break;
                result.received += piece.size();
                windowBytes += piece.size();
                if (request.data && !request.data(piece.data(), piece.size())) result.stopped = true;
            }
            if (result.stopped || finished) break;
            if (request.pump) request.pump();
            if (request.cancelled && request.cancelled()) {
                result.stopped = true;
                break;
            }
            // Before the head: the connection's deadline and the wait for the answer; then the stall.
            const long limit =
                headSent ? request.stallTimeoutMs : request.connectTimeoutMs + request.stallTimeoutMs;
            if (now - lastActivity > std::chrono::milliseconds(limit)) {
                timedOut = true;
                break;
            }
            if (request.totalTimeoutMs > 0 &&
                now - started >= std::chrono::milliseconds(request.totalTimeoutMs)) {
                pastDeadline = true;
                break;
            }
            if (!headSent) {
                windowStart = now;
                windowBytes = 0;
            } else if (const auto ms =
                           std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart).count();
                       ms >= std::max(1000L, request.stallTimeoutMs)) {
                if (windowBytes * 1000 < static_cast<uint64_t>(std::max(1L, request.minBytesPerSecond)) *
                                             static_cast<uint64_t>(ms)) {
                    tooSlow = true;
                    break;
                }
                windowStart = now;
                windowBytes = 0;
            }
        }
    } catch (...) {
        thrown = std::current_exception();
    }
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(s->m);
        finished = s->finished;
        if (!finished) s->stop = true;
        s->changed.notify_all();
    }
    if (finished)
        worker.join();
    else
        worker.detach();
    if (thrown) std::rethrow_exception(thrown);
    if (result.stopped) {
        result.error = "The transfer was stopped.";
        return result;
    }
    if (pastDeadline || tooSlow) {
        result.error =
            pastDeadline
                ? "Operation timed out after " + std::to_string(request.totalTimeoutMs) + " milliseconds"
                : "Operation too slow: less than " + std::to_string(std::max(1L, request.minBytesPerSecond)) +
                      " bytes a second for " + std::to_string(request.stallTimeoutMs) + " milliseconds";
        if (request.state) request.state(HttpState::Error);
        return result;
    }
    if (timedOut) {
        result.error = "Operation timed out: nothing arrived for " +
                       std::to_string(headSent ? request.stallTimeoutMs
                                               : request.connectTimeoutMs + request.stallTimeoutMs) +
                       " milliseconds";
        if (request.state) request.state(HttpState::Error);
        return result;
    }
    std::lock_guard<std::mutex> lock(s->m);
    if (!s->ok) {
        result.errorCode = s->errorCode;
        result.error = s->error;
        if (request.state) request.state(HttpState::Error);
        return result;
    }
    if (!headSent && request.response && !request.response(result.head = s->head)) {
        result.stopped = true;
        result.error = "The transfer was stopped.";
        return result;
    }
    result.completed = true;
    if (request.state) {
        request.state(HttpState::ResponseReceived);
        request.state(HttpState::Disconnecting);
        request.state(HttpState::Disconnected);
    }
    return result;
}

}  // namespace platform
