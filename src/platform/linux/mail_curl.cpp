// Mail on Linux: SMTP submission through libcurl. The MIME message (the text body and the attached files)
// is built by libcurl's MIME API; the transfer runs on the multi interface in the calling thread, in short
// polls with the caller's pump between them, bounded by a connect and a whole-send deadline.
#include <curl/curl.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/linux/backends.h"
#include "platform/linux/curl_handles.h"

namespace platform {

namespace {

constexpr int kPollMs = 20;

using lx::EasyDeleter;
using lx::MimeDeleter;
using lx::MultiDeleter;
using List = lx::SList;

MailResult failed(MailFailure why, std::string detail) { return MailResult{why, std::move(detail)}; }

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool append(List& list, const std::string& line) { return lx::appendLine(list, line.c_str()); }

// A header value as RFC 2047 encoded words when it holds anything beyond printable ASCII.
std::string headerText(std::string_view value) {
    bool plain = true;
    for (unsigned char c : value)
        if (c < 0x20 || c > 0x7e) plain = false;
    if (plain) return std::string(value);
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Short words, so no header line grows past the length mail servers accept.
    for (size_t at = 0; at < value.size();) {
        size_t n = std::min<size_t>(45, value.size() - at);
        // Never split a UTF-8 sequence between two words.
        while (at + n < value.size() && n > 1 && (static_cast<unsigned char>(value[at + n]) & 0xC0) == 0x80)
            --n;
        std::string b64;
        for (size_t i = 0; i < n; i += 3) {
            uint32_t v = static_cast<unsigned char>(value[at + i]) << 16;
            if (i + 1 < n) v |= static_cast<unsigned char>(value[at + i + 1]) << 8;
            if (i + 2 < n) v |= static_cast<unsigned char>(value[at + i + 2]);
            b64 += digits[(v >> 18) & 63];
            b64 += digits[(v >> 12) & 63];
            b64 += i + 1 < n ? digits[(v >> 6) & 63] : '=';
            b64 += i + 2 < n ? digits[v & 63] : '=';
        }
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + b64 + "?=";
        at += n;
    }
    return out;
}

// A mailbox header value: only the display name may be encoded, never the address.
std::string mailboxText(std::string_view mailbox) {
    const auto open = mailbox.rfind('<');
    if (open == std::string_view::npos) return std::string(mailbox);
    std::string_view name = mailbox.substr(0, open);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) return std::string(mailbox.substr(open));
    return headerText(name) + " " + std::string(mailbox.substr(open));
}

// The bare address of "Name <address>" or of a bare address; empty when there is none.
std::string addressOf(std::string_view mailbox) {
    const auto open = mailbox.rfind('<');
    if (open != std::string_view::npos) {
        const auto close = mailbox.find('>', open);
        if (close == std::string_view::npos) return {};
        mailbox = mailbox.substr(open + 1, close - open - 1);
    }
    while (!mailbox.empty() && mailbox.front() == ' ') mailbox.remove_prefix(1);
    while (!mailbox.empty() && mailbox.back() == ' ') mailbox.remove_suffix(1);
    if (mailbox.empty() || mailbox.find_first_of(" <>,;\"") != std::string_view::npos) return {};
    return std::string(mailbox);
}

std::string rfc5322Date() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S %z", &local);
    return text;
}

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* mimeTypeOf(const std::string& path) {
    auto ends = [&](std::string_view ext) {
        if (path.size() < ext.size()) return false;
        for (size_t i = 0; i < ext.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - ext.size() + i])) != ext[i])
                return false;
        return true;
    };
    if (ends(".log") || ends(".txt")) return "text/plain";
    if (ends(".rtf")) return "application/rtf";
    return "application/octet-stream";
}

MailFailure classify(CURLcode code, std::string_view text) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return MailFailure::BadServer;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return MailFailure::Unreachable;
        case CURLE_OPERATION_TIMEDOUT:
            return MailFailure::TimedOut;
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            return MailFailure::TlsFailed;
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR:
            return MailFailure::LoginDenied;
        case CURLE_READ_ERROR:
            return MailFailure::AttachmentUnreadable;
        default:
            break;
    }
    if (text.find("RCPT") != std::string_view::npos) return MailFailure::RecipientRefused;
    if (text.find("MAIL") != std::string_view::npos || code == CURLE_WEIRD_SERVER_REPLY ||
        code == CURLE_SEND_ERROR)
        return MailFailure::MessageRefused;
    return MailFailure::Other;
}

}  // namespace

CurlMail::CurlMail(long connectTimeoutMs, long totalTimeoutMs)
    : connectTimeoutMs_(connectTimeoutMs), totalTimeoutMs_(totalTimeoutMs) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool CurlMail::available() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (!info || !info->protocols) return false;
    for (const char* const* p = info->protocols; *p; ++p)
        if (std::string_view(*p) == "smtp") return true;
    return false;
}

MailResult CurlMail::send(const MailServer& server, const MailMessage& message, const MailOptions& options) {
    if (!available()) return failed(MailFailure::ClientUnavailable, "libcurl was built without SMTP");
    // Header lines come from settings: a line break in one would start a header of its own.
    if (hasLineBreak(message.to) || hasLineBreak(server.from) || hasLineBreak(message.subject))
        return failed(MailFailure::BadAddress, "line break in a header");
    const std::string rcpt = addressOf(message.to);
    const std::string from = addressOf(server.from);
    if (rcpt.empty()) return failed(MailFailure::BadAddress, "no recipient address in '" + message.to + "'");
    if (from.empty()) return failed(MailFailure::BadAddress, "no sender address in '" + server.from + "'");
    if (hasLineBreak(server.url) ||
        !(server.url.starts_with("smtp://") || server.url.starts_with("smtps://")))
        return failed(MailFailure::BadServer, "not an smtp:// or smtps:// address: " + server.url);
    for (const auto& path : message.attachments) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return failed(MailFailure::AttachmentUnreadable, "cannot read " + path);
        std::fclose(f);
    }

    std::unique_ptr<CURLM, MultiDeleter> multi{curl_multi_init()};
    std::unique_ptr<CURL, EasyDeleter> easyHandle{curl_easy_init()};
    CURL* easy = easyHandle.get();
    if (!multi || !easy) return failed(MailFailure::ClientUnavailable, "libcurl could not be initialised");

    List headers, recipients;
    bool ok =
        append(headers, "Date: " + rfc5322Date()) && append(headers, "From: " + mailboxText(server.from)) &&
        append(headers, "To: " + mailboxText(message.to)) &&
        append(headers, "Subject: " + headerText(message.subject)) && append(recipients, "<" + rcpt + ">");
    if (!ok) return failed(MailFailure::Other, "out of memory");

    std::unique_ptr<curl_mime, MimeDeleter> mime{curl_mime_init(easy)};
    curl_mimepart* text = curl_mime_addpart(mime.get());
    curl_mime_data(text, message.body.data(), message.body.size());
    curl_mime_type(text, "text/plain; charset=UTF-8");
    // Log lines can be longer than SMTP allows; quoted-printable folds them and keeps every byte.
    curl_mime_encoder(text, "quoted-printable");
    for (const auto& path : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, path.c_str()) != CURLE_OK)
            return failed(MailFailure::AttachmentUnreadable, "cannot read " + path);
        curl_mime_filename(part, baseName(path).c_str());
        curl_mime_type(part, mimeTypeOf(path));
        curl_mime_encoder(part, "base64");
    }

    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, server.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS whenever the server offers it; with requireTls a plain connection is refused.
    curl_easy_setopt(
        easy, CURLOPT_USE_SSL,
        server.requireTls ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY));
    // A login, where the server wants one, comes from ~/.netrc; none is ever kept by the program.
    curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs_);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalTimeoutMs_);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);

    CURLcode result = CURLE_OK;
    curl_multi_add_handle(multi.get(), easy);
    struct Detach {
        CURLM* m;
        CURL* e;
        ~Detach() { curl_multi_remove_handle(m, e); }
    } detach{multi.get(), easy};
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!running) break;
        if (options.pump) options.pump();
        curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
    if (result == CURLE_OK) return {};
    std::string detail = errorText[0] ? std::string(errorText) : curl_easy_strerror(result);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    return failed(classify(result, detail), detail);
}

}  // namespace platform
