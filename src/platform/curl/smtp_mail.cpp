// Mail on every system: SMTP submission through libcurl. The MIME message (the text body and the attached
// files) is built by libcurl's MIME API. The transfer runs on a worker thread: libcurl waits for the answer
// to the end of the message (and to QUIT) inside a blocking loop of its own, with a server-response
// time-out of its own, so in the calling thread it would freeze the window and outlast the deadline. The
// calling thread pumps the caller meanwhile and holds the whole-send deadline: when it passes, the
// connection is shut down under libcurl, which then ends at once.
#include "platform/curl/smtp_mail.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ascii.h"
#include "platform/attachment_name.h"
#include "platform/curl/curl_handles.h"
#include "platform/curl/curl_system.h"
#include "platform/mailbox.h"
#include "platform/plain_text.h"

namespace platform {

namespace {

// How often the caller is pumped while the message is sent.
constexpr auto kPumpEvery = std::chrono::milliseconds(20);

using curlx::EasyDeleter;
using curlx::MimeDeleter;
using List = curlx::SList;

MailResult failed(MailFailure why, std::string detail) { return MailResult{why, std::move(detail)}; }

bool append(List& list, const std::string& line) { return curlx::appendLine(list, line.c_str()); }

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
std::string mailboxText(const Mailbox& m) {
    return m.name.empty() ? m.address : headerText(m.name) + " <" + m.address + ">";
}

// The bare address of a mailbox; empty when there is none.
std::string addressOf(const Mailbox& m) {
    if (m.address.find_first_of(" <>,;\"") != std::string::npos) return {};
    return m.address;
}

// The server's address with the greeting as its path, which libcurl sends in EHLO.
std::string withGreeting(const std::string& url, const std::string& greeting) {
    if (greeting.empty()) return url;
    const size_t scheme = url.find("://");
    const size_t path = url.find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3);
    std::string out = url.substr(0, path) + "/";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : greeting) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// English names and a numeric zone whatever the locale: strftime's %a, %b and %z follow the C library's
// locale and, on Windows, give the zone's name.
std::string rfc5322Date() {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    const std::tm local = curlx::localTime(now);
    const long offset = curlx::utcOffsetMinutes(now);
    const long magnitude = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday % 7],
                  local.tm_mday, months[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

const char* mimeTypeOf(const std::string& path) {
    auto ends = [&](std::string_view ext) { return endsWithIgnoringAsciiCase(path, ext); };
    if (ends(".log") || ends(".txt")) return "text/plain";
    if (ends(".rtf")) return "application/rtf";
    return "application/octet-stream";
}

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// The parts of a server address, decoded; empty where it has none.
struct UrlParts {
    std::string host, user, password;
};

std::optional<UrlParts> partsOf(const std::string& url) {
    std::unique_ptr<CURLU, void (*)(CURLU*)> parsed{curl_url(), curl_url_cleanup};
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto part = [&](CURLUPart which) {
        char* text = nullptr;
        std::string value;
        if (curl_url_get(parsed.get(), which, &text, CURLU_URLDECODE) == CURLUE_OK && text) value = text;
        curl_free(text);
        return value;
    };
    UrlParts parts{part(CURLUPART_HOST), part(CURLUPART_USER), part(CURLUPART_PASSWORD)};
    if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']')
        parts.host = parts.host.substr(1, parts.host.size() - 2);
    return parts;
}

// An attachment's bytes, read through the system's own file opening (UTF-8 names on every system).
size_t readFile(char* buffer, size_t size, size_t items, void* file) {
    const size_t n = std::fread(buffer, size, items, static_cast<std::FILE*>(file));
    if (n == 0 && std::ferror(static_cast<std::FILE*>(file))) return CURL_READFUNC_ABORT;
    return n;
}

int seekFile(void* file, curl_off_t offset, int origin) {
    // Attachments are log files, far below 2 GB, so fseek's long is wide enough on every system.
    if (offset > 0x7fffffff) return CURL_SEEKFUNC_FAIL;
    return std::fseek(static_cast<std::FILE*>(file), static_cast<long>(offset), origin) == 0
               ? CURL_SEEKFUNC_OK
               : CURL_SEEKFUNC_FAIL;
}

void closeFile(void* file) { std::fclose(static_cast<std::FILE*>(file)); }

// Sockets libcurl opens for the transfer, so that the deadline can shut them down from the calling thread.
struct Transfer {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    CURLcode result = CURLE_OK;
    std::atomic<bool> abandoned{false};
    std::set<curl_socket_t> sockets;

    // Past the deadline: no new connection, and every open one shut down, which wakes libcurl from any
    // wait on it.
    void abandon() {
        std::lock_guard<std::mutex> hold(lock);
        abandoned = true;
        for (curl_socket_t s : sockets) curlx::shutdownSocket(s);
    }
};

curl_socket_t openSocket(void* clientp, curlsocktype, struct curl_sockaddr* address) {
    auto* transfer = static_cast<Transfer*>(clientp);
    std::lock_guard<std::mutex> hold(transfer->lock);
    if (transfer->abandoned) return CURL_SOCKET_BAD;
    const curl_socket_t s = curlx::openSocket(address->family, address->socktype, address->protocol);
    if (s != CURL_SOCKET_BAD) transfer->sockets.insert(s);
    return s;
}

// Under the lock, so that a socket number is never shut down after it was closed and given to another file.
int closeSocket(void* clientp, curl_socket_t s) {
    auto* transfer = static_cast<Transfer*>(clientp);
    std::lock_guard<std::mutex> hold(transfer->lock);
    transfer->sockets.erase(s);
    return curlx::closeSocket(s);
}

int progress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(clientp)->abandoned ? 1 : 0;
}

// The dialogue as libcurl holds it, command by command and reply by reply, seen through its debug
// callback. libcurl takes whatever reply comes next as the answer to its command, so a server that
// speaks out of turn could have its answer to MAIL taken for the answer to the end of the message. SMTP
// answers each command with exactly one reply, so the replies are matched to the commands here, and a
// reply that comes when nothing was asked means the two are out of step.
struct Dialogue {
    static constexpr const char* kEndOfMessage = "<end of message>";
    Transfer* transfer = nullptr;
    std::vector<std::string> awaiting;  // commands sent and not answered yet, oldest first
    bool greeted = false;
    bool commandLineOpen = false;  // the last command was written in part; its rest follows
    bool tls = false;              // raw bytes on the socket are no longer the replies themselves
    bool dataAccepted = false;     // DATA was answered 354: the message itself goes out
    int endOfMessageReply = 0;     // the server's reply to the end of the message; 0: none came
    int quitReply = 0;
    bool outOfStep = false;
    std::string why;  // what was out of step, for the record

    void outOfTurn(std::string what) {
        if (!outOfStep) why = std::move(what);
        outOfStep = true;
    }

    void sent(std::string_view line) {
        if (!commandLineOpen) {
            std::string verb(line.substr(0, line.find_first_of(" \r\n")));
            if (dataAccepted && (verb.empty() || verb == ".")) verb = kEndOfMessage;
            for (char& c : verb)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (verb == "STARTTLS") tls = true;
            awaiting.push_back(std::move(verb));
        }
        commandLineOpen = line.empty() || line.back() != '\n';
    }

    // One reply line; only the last line of a reply ("250 ok", not "250-") completes it.
    void received(std::string_view line) {
        if (line.size() < 3) return;
        if (line.size() > 3 && line[3] == '-') return;
        const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
        if (!greeted) {
            greeted = true;
        } else if (!awaiting.empty()) {
            const std::string command = std::move(awaiting.front());
            awaiting.erase(awaiting.begin());
            if (command == "DATA" && code == 354) dataAccepted = true;
            if (command == kEndOfMessage) endOfMessageReply = code;
            if (command == "QUIT") {
                quitReply = code;
                // Any other answer to QUIT is the late answer to an earlier command.
                if (code != 221) outOfTurn("the answer to QUIT was " + std::to_string(code));
            }
        } else if (dataAccepted && endOfMessageReply == 0) {
            endOfMessageReply = code;  // the end of the message is sent without a line of its own
        } else {
            outOfTurn("a reply " + std::to_string(code) + " came when nothing was asked");
        }
        // Every command is answered now, so anything more waiting on the connection came unasked.
        // Raw bytes tell only while the connection is plain.
        if (!tls && awaiting.empty()) {
            std::lock_guard<std::mutex> hold(transfer->lock);
            for (curl_socket_t s : transfer->sockets) {
                if (curlx::bytesWaiting(s))
                    outOfTurn("the server sent more than its answer to " + std::string(line.substr(0, 3)));
            }
        }
    }
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* clientp) {
    auto& d = *static_cast<Dialogue*>(clientp);
    const std::string_view text(data, size);
    switch (type) {
        case CURLINFO_HEADER_OUT:
            d.sent(text);
            break;
        case CURLINFO_HEADER_IN:
            d.received(text);
            break;
        case CURLINFO_SSL_DATA_IN:
        case CURLINFO_SSL_DATA_OUT:
            d.tls = true;
            break;
        default:
            break;
    }
    return 0;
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

SmtpMail::SmtpMail(long connectTimeoutMs, long totalTimeoutMs)
    : connectTimeoutMs_(connectTimeoutMs), totalTimeoutMs_(totalTimeoutMs) {}

// The login this send would use: the address's own user and password, completed from the system's store,
// or the store's login for the host. Nothing when no login applies.
std::optional<SmtpLogin> SmtpMail::loginFor(const std::string& url) {
    const std::optional<UrlParts> parts = partsOf(url);
    if (!parts) return std::nullopt;
    SmtpLogin login{parts->user, parts->password};
    const bool inUrl = !login.user.empty() || !login.password.empty();
    if (inUrl && !login.password.empty()) return login;
    if (auto stored = storedLogin(parts->host, login.user)) return stored;
    if (inUrl) return login;
    return std::nullopt;
}

bool SmtpMail::available(const MailServer&) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (!info || !info->protocols) return false;
    for (const char* const* p = info->protocols; *p; ++p)
        if (std::string_view(*p) == "smtp") return true;
    return false;
}

MailResult SmtpMail::send(const MailServer& server, const MailMessage& message, const MailOptions& options) {
    if (!available(server)) return failed(MailFailure::ClientUnavailable, "libcurl was built without SMTP");
    // Header lines come from settings: a line break in one would start a header of its own.
    if (hasLineBreak(message.to) || hasLineBreak(server.from) || hasLineBreak(message.subject) ||
        hasLineBreak(server.greeting))
        return failed(MailFailure::BadAddress, "line break in a header");
    // Every mailbox of the list is a recipient ("A <a@x>; B <b@y>"), each with an address of its own: a
    // list sent to one of them only would say "sent" for mail the others never get.
    const std::vector<Mailbox> to = ParseMailboxes(message.to);
    const Mailbox sender = ParseMailbox(server.from);
    std::vector<std::string> rcpts;
    for (const Mailbox& m : to) {
        rcpts.push_back(addressOf(m));
        if (rcpts.back().empty())
            return failed(MailFailure::BadAddress, "no recipient address in '" + message.to + "'");
    }
    const std::string from = addressOf(sender);
    if (rcpts.empty()) return failed(MailFailure::BadAddress, "no recipient address in '" + message.to + "'");
    if (from.empty()) return failed(MailFailure::BadAddress, "no sender address in '" + server.from + "'");
    // libcurl would send such an address as 8-bit text whether or not the server announced SMTPUTF8, and
    // it does not tell us which servers do.
    for (const std::string& rcpt : rcpts)
        if (!isAscii(rcpt)) return failed(MailFailure::NonAsciiAddress, "recipient address '" + rcpt + "'");
    if (!isAscii(from)) return failed(MailFailure::NonAsciiAddress, "sender address '" + from + "'");
    if (hasLineBreak(server.url) ||
        !(server.url.starts_with("smtp://") || server.url.starts_with("smtps://")))
        return failed(MailFailure::BadServer, "not an smtp:// or smtps:// address: " + server.url);
    for (const auto& path : message.attachments) {
        std::FILE* f = curlx::openForReading(path);
        if (!f) return failed(MailFailure::AttachmentUnreadable, "cannot read " + path);
        std::fclose(f);
    }
    for (const auto& data : message.attachedData)
        if (std::string problem = attachmentNameProblem(data.name); !problem.empty())
            return failed(MailFailure::AttachmentUnreadable, problem);

    // At the first send, not at the start of every run: on Windows the set-up loads the security
    // packages and the DLLs they need.
    curlx::initCurl();
    curlx::prepareTls();  // smtps, or STARTTLS wherever the server offers it
    // Before the handle: libcurl closes its sockets through it, to the handle's cleanup.
    Transfer transfer;
    Dialogue dialogue;
    dialogue.transfer = &transfer;
    dialogue.tls = server.url.starts_with("smtps://");
    std::unique_ptr<CURL, EasyDeleter> easyHandle{curl_easy_init()};
    CURL* easy = easyHandle.get();
    if (!easy) return failed(MailFailure::ClientUnavailable, "libcurl could not be initialised");

    List headers, recipients;
    std::string toHeader;
    for (const Mailbox& m : to) toHeader += (toHeader.empty() ? "" : ", ") + mailboxText(m);
    bool ok = append(headers, "Date: " + rfc5322Date()) && append(headers, "From: " + mailboxText(sender)) &&
              append(headers, "To: " + toHeader) &&
              append(headers, "Subject: " + headerText(message.subject));
    for (const std::string& rcpt : rcpts) ok = ok && append(recipients, "<" + rcpt + ">");
    if (!ok) return failed(MailFailure::Other, "out of memory");

    std::unique_ptr<curl_mime, MimeDeleter> mime{curl_mime_init(easy)};
    curl_mimepart* text = curl_mime_addpart(mime.get());
    curl_mime_data(text, message.body.data(), message.body.size());
    curl_mime_type(text, "text/plain; charset=UTF-8");
    // Log lines can be longer than SMTP allows; quoted-printable folds them and keeps every byte.
    curl_mime_encoder(text, "quoted-printable");
    for (const auto& path : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        std::FILE* file = curlx::openForReading(path);
        if (!file) return failed(MailFailure::AttachmentUnreadable, "cannot read " + path);
        // The file's size now; the part is the file's bytes as they are read.
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        if (!part || size < 0 ||
            curl_mime_data_cb(part, size, readFile, seekFile, closeFile, file) != CURLE_OK) {
            std::fclose(file);
            return failed(MailFailure::AttachmentUnreadable, "cannot read " + path);
        }
        curl_mime_filename(part, curlx::baseName(path).c_str());
        curl_mime_type(part, mimeTypeOf(path));
        curl_mime_encoder(part, "base64");
    }
    // Copies that exist in no file go after the files, typed and encoded as a file of that name would be.
    for (const auto& data : message.attachedData) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        if (!part || curl_mime_data(part, data.bytes.data(), data.bytes.size()) != CURLE_OK ||
            curl_mime_filename(part, data.name.c_str()) != CURLE_OK ||
            curl_mime_type(part, mimeTypeOf(data.name)) != CURLE_OK ||
            curl_mime_encoder(part, "base64") != CURLE_OK)
            return failed(MailFailure::Other, "out of memory for the attachment " + data.name);
    }

    // A login, where the server wants one, comes from the system's store of logins; none is ever kept by
    // the program. We look it up ourselves and hand libcurl the login, so we know before connecting
    // whether a credential could go out: then the connection must be encrypted.
    const std::optional<SmtpLogin> login = loginFor(server.url);
    const bool encrypted = server.requireTls || login.has_value();

    char errorText[CURL_ERROR_SIZE] = {};
    const std::string url = withGreeting(server.url, server.greeting);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS whenever the server offers it; a plain connection is refused where encryption is required.
    curl_easy_setopt(easy, CURLOPT_USE_SSL,
                     encrypted ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    // Schannel (Windows) fails a certificate whose revocation list cannot be fetched, as on a network
    // without one; a certificate found revoked still fails. Other TLS libraries ignore this.
    curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
    if (login) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, login->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, login->password.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs_);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalTimeoutMs_);
    // libcurl's own wait for one answer (120 s unless set) is never longer than the whole send.
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, (totalTimeoutMs_ + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The connection ends (QUIT and its answer) inside the transfer, under the deadline, not later in the
    // handle's cleanup in this thread.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);  // never wait for a name lookup left running
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // Verbose only to reach the debug callback, which writes nothing anywhere.
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &dialogue);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalTimeoutMs_);
    std::thread worker;
    try {
        worker = std::thread([&transfer, easy] {
            curlx::ignoreBrokenPipe();
            const CURLcode result = curl_easy_perform(easy);
            std::lock_guard<std::mutex> hold(transfer.lock);
            transfer.result = result;
            transfer.done = true;
            transfer.finished.notify_all();
        });
    } catch (const std::system_error& e) {
        return failed(MailFailure::Other, std::string("no thread for the transfer: ") + e.what());
    }
    // Whatever way this function is left, the worker is stopped and joined before the handles go.
    struct Join {
        Transfer& transfer;
        std::thread& worker;
        ~Join() {
            if (!worker.joinable()) return;
            transfer.abandon();
            worker.join();
        }
    } join{transfer, worker};

    bool pastDeadline = false;
    for (;;) {
        if (options.pump) options.pump();
        std::unique_lock<std::mutex> hold(transfer.lock);
        const auto now = std::chrono::steady_clock::now();
        if (transfer.done) break;
        if (now >= deadline) {
            pastDeadline = true;
            break;
        }
        const auto wake = std::min(deadline, now + kPumpEvery);
        if (transfer.finished.wait_until(hold, wake, [&] { return transfer.done; })) break;
    }
    transfer.abandon();
    worker.join();

    if (pastDeadline)
        return failed(MailFailure::TimedOut,
                      "not sent within the deadline of " + std::to_string(totalTimeoutMs_) + " ms");
    const CURLcode result = transfer.result;
    if (dialogue.outOfStep)
        return failed(MailFailure::OutOfStep,
                      "the server's replies were out of step with the commands (" + dialogue.why + ")");
    if (result == CURLE_OK) {
        // Sent only on the server's own acceptance of the end of the message.
        const int end = dialogue.endOfMessageReply;
        if (dialogue.dataAccepted && end >= 200 && end < 300) return {};
        return failed(MailFailure::OutOfStep,
                      end == 0 ? "no reply to the end of the message was seen"
                               : "the end of the message was answered " + std::to_string(end));
    }
    std::string detail = errorText[0] ? curlx::withTlsErrorTexts(errorText) : curl_easy_strerror(result);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    // The message went out but the connection ended before the server answered its end.
    if (dialogue.dataAccepted && dialogue.endOfMessageReply == 0 &&
        (result == CURLE_SEND_ERROR || result == CURLE_RECV_ERROR || result == CURLE_GOT_NOTHING))
        return failed(MailFailure::ConnectionClosed, detail);
    MailFailure why = classify(result, detail);
    // Encryption was insisted on because of the login: say that the login stayed here.
    if (login && result == CURLE_USE_SSL_FAILED) why = MailFailure::LoginNeedsTls;
    return failed(why, detail);
}

}  // namespace platform
