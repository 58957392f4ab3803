#pragma once
// libcurl's handles as owned objects, for the HTTP, download and mail clients of every system.
#include <curl/curl.h>

#include <memory>

namespace platform::curlx {

struct EasyDeleter {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using SList = std::unique_ptr<curl_slist, ListDeleter>;
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// Adds a line to a libcurl list (headers, recipients), which then owns the grown list; false when libcurl
// is out of memory, with the list as it was.
inline bool appendLine(SList& list, const char* line) {
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (!grown) return false;
    // The grown list starts with the old one: only the owner changes, nothing is freed.
    (void)list.release();
    list.reset(grown);
    return true;
}

}  // namespace platform::curlx

// The Linux backend's own clients name them as their own.
namespace platform::lx {
using namespace curlx;
}  // namespace platform::lx
