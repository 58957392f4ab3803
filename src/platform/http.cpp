#include "platform/http.h"

#include "platform/ascii.h"

namespace platform {

namespace {
template <class List>
std::string firstHeader(const List& headers, const std::string& name) {
    for (const auto& [k, v] : headers)
        if (equalsIgnoringAsciiCase(k, name)) return v;
    return {};
}
}  // namespace

std::string HttpResponse::header(const std::string& name) const { return firstHeader(headers, name); }

std::string HttpResponseHead::header(const std::string& name) const { return firstHeader(headers, name); }

bool sameRequest(const HttpOptions& a, const HttpOptions& b) {
    return a.connectTimeoutMs == b.connectTimeoutMs && a.totalTimeoutMs == b.totalTimeoutMs &&
           a.extraHeaderLines == b.extraHeaderLines && a.maxBodyBytes == b.maxBodyBytes &&
           a.headersOnly == b.headersOnly && a.caFile == b.caFile;
}

}  // namespace platform
