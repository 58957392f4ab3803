#pragma once
// HTTP transfers. Every request has a connect and a total deadline.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpResponse {
    bool completed = false;  // a response arrived (any status)
    long status = 0;
    std::string error;  // why no response arrived; empty when completed
    // Header names as sent; look them up with header(), which ignores case.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first header of that name; empty text when absent.
    std::string header(const std::string& name) const;
};

// What a request keeps of a response body. A page the program reads (the check-IP page, a version
// note) is a few kilobytes; 1 MiB leaves room for any honest one while a server that streams without end
// cannot fill the memory.
inline constexpr size_t kPageBodyLimit = size_t{1} << 20;

struct HttpOptions {
    long connectTimeoutMs = 2000;
    long totalTimeoutMs = 3000;
    std::vector<std::string> extraHeaderLines;  // "Name: value" lines, sent as given
    // PEM file of the certificates trusted for HTTPS instead of the system's; empty: the system's.
    // Verification of the peer and its host name is always on.
    std::string caFile;
    // A body longer than this stops the transfer at the limit and the request fails, as a cut-off
    // answer does: nothing of it is handed on.
    size_t maxBodyBytes = kPageBodyLimit;
    // Only the status and headers are wanted (the connectivity test): the transfer ends once the final
    // response's headers are in, and nothing of the body is kept.
    bool headersOnly = false;
    // Called while a transfer runs, at least every pumpIntervalMs, so the caller's window stays alive.
    // Between calls the transfer sleeps on its sockets and timers. May be empty: then nothing wakes the
    // wait but the transfer itself.
    std::function<void()> pump;
    int pumpIntervalMs = 20;
    // Called with (received, total or 0 when unknown) as the body arrives; may be empty.
    std::function<void(uint64_t, uint64_t)> progress;
};

// Whether a get() with options a asks what a prefetch with options b asked (the callbacks aside: they
// serve the caller, not the request).
bool sameRequest(const HttpOptions& a, const HttpOptions& b);

// The steps of a streamed transfer, numbered as the classic internet transfer control numbers its
// states.
enum class HttpState {
    Resolving = 1,
    Resolved = 2,
    Connecting = 3,
    Connected = 4,
    Requesting = 5,
    RequestSent = 6,
    Receiving = 7,
    ResponseReceived = 8,
    Disconnecting = 9,
    Disconnected = 10,
    Error = 11,
};

// The final response's status line and headers (after any redirects that were followed).
struct HttpResponseHead {
    long status = 0;
    std::string reason;  // the status line's text ("Not Found"); may be empty
    std::vector<std::pair<std::string, std::string>> headers;
    // The value of the first header of that name, ignoring case; empty text when absent.
    std::string header(const std::string& name) const;
};

// A transfer whose body is handed on piece by piece as it arrives, for answers too big to hold or that
// the caller wants to look at before they are complete. A transfer ends when it is complete, when it
// runs slower than minBytesPerSecond on average over stallTimeoutMs (1 byte a second: it has stalled),
// when totalTimeoutMs has passed (where set), when a callback says so, or when cancelled.
struct HttpStreamRequest {
    std::string method = "GET";                 // "GET" or "POST"
    std::string body;                           // sent with a POST
    std::vector<std::string> extraHeaderLines;  // "Name: value" lines; line ends are dropped
    // PEM file of the certificates trusted for HTTPS instead of the system's; empty: the system's.
    // Verification of the peer and its host name is always on.
    std::string caFile;
    long connectTimeoutMs = 10000;
    long stallTimeoutMs = 30000;
    long minBytesPerSecond = 1;
    long totalTimeoutMs = 0;  // 0: none (a download of any size at any honest speed)
    // Called at least every few tens of milliseconds while the transfer runs, so the caller's window
    // stays alive. May be empty.
    std::function<void()> pump;
    // Each step as the transfer reaches it. May be empty.
    std::function<void(HttpState)> state;
    // Once, before the first byte of the body (or when the transfer ends, for a response without one).
    // false ends the transfer. May be empty.
    std::function<bool(const HttpResponseHead&)> response;
    // Each piece of the body in order; false ends the transfer. May be empty (the body is dropped).
    std::function<bool(const char* data, size_t size)> data;
    // Asked between pieces and while waiting; true ends the transfer. May be empty.
    std::function<bool()> cancelled;
};

struct HttpStreamResult {
    bool completed = false;  // the whole response arrived and every callback took it
    bool stopped = false;    // a callback or cancelled() ended the transfer
    HttpResponseHead head;   // status 0 when no response arrived
    int errorCode = 0;       // the HTTP library's code when the transfer failed
    std::string error;       // why it did not complete; empty when it did
    uint64_t received = 0;   // body bytes handed to data
};

class Http {
public:
    virtual ~Http() = default;
    // Never throws for a transfer that fails: the response says so (completed == false).
    // A GET of a URL that was prefetched with the same options takes that transfer's response (waiting
    // for it, pumping as these options say) instead of asking again.
    virtual HttpResponse get(const std::string& url, const HttpOptions& options) = 0;
    // Starts GETs ahead of need, so that slow networks are waited for while other work goes on; each
    // answer is kept for one get() of its URL. A new call drops the answers of the previous one that
    // were not taken (a new run starts afresh). The options' pump is not used by the transfer itself.
    // Where a backend cannot run transfers alongside, nothing is started and get() asks as usual.
    virtual void prefetch(const std::vector<std::pair<std::string, HttpOptions>>& requests) {
        (void)requests;
    }
    virtual HttpResponse post(const std::string& url, const std::string& body,
                              const HttpOptions& options) = 0;
    // Runs a streamed transfer in the calling thread. Never throws for a transfer that fails; an
    // exception of a callback ends the transfer and is thrown again once it is over.
    virtual HttpStreamResult stream(const std::string& url, const HttpStreamRequest& request) = 0;
};

}  // namespace platform
