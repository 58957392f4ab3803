#include "smtp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/server_process.h"

extern char** environ;

namespace nimbrel::test {

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

SmtpServer::SmtpServer(bool refuseRecipients, bool rawOnly)
    : SmtpServer(Options{refuseRecipients, rawOnly}) {}

SmtpServer::SmtpServer(const Options& options) {
    dir_ = MakeScratchFolder("nimbrel-smtp");

    std::vector<std::string> args{NIMBREL_PYTHON, std::string(NIMBREL_TEST_SUPPORT_DIR) + "/smtp_server.py",
                                  "--dir", dir_};
    if (options.refuseRecipients) args.push_back("--refuse-rcpt");
    if (options.rawOnly) args.push_back("--raw-only");
    if (options.offerAuth) args.push_back("--offer-auth");
    if (options.bannerBytes > 0)
        args.insert(args.end(), {"--banner-bytes", std::to_string(options.bannerBytes), "--banner-line",
                                 std::to_string(options.bannerLine)});
    if (options.stall != Stall::None) {
        const char* stage = options.stall == Stall::Ehlo   ? "ehlo"
                            : options.stall == Stall::Rcpt ? "rcpt"
                                                           : "dot";
        args.insert(args.end(), {"--stall", stage, "--hold", std::to_string(options.holdSeconds)});
    }
    try {
        process_.start(std::move(args), "test SMTP server", "is python3-aiosmtpd installed?");
    } catch (...) {
        stop();
        throw;
    }
    port_ = process_.port();
}

SmtpServer::~SmtpServer() { stop(); }

void SmtpServer::stop() {
    process_.stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    dir_.clear();
}

std::vector<SmtpServer::Message> SmtpServer::messages() const {
    namespace fs = std::filesystem;
    std::vector<Message> list;
    // Folders appear under their final name only once complete.
    for (int n = 1;; ++n) {
        const fs::path folder = fs::path(dir_) / ("msg-" + std::to_string(n));
        if (!fs::is_directory(folder)) break;
        Message m;
        m.envelopeFrom = slurp(folder / "envelope-from.txt");
        const std::string to = slurp(folder / "envelope-to.txt");
        for (size_t start = 0; start < to.size();) {
            size_t end = to.find('\n', start);
            if (end == std::string::npos) end = to.size();
            m.envelopeTo.push_back(to.substr(start, end - start));
            start = end + 1;
        }
        m.subject = slurp(folder / "subject.txt");
        m.to = slurp(folder / "to.txt");
        m.from = slurp(folder / "from.txt");
        m.date = slurp(folder / "date.txt");
        m.raw = slurp(folder / "raw.eml");
        m.body = slurp(folder / "body.txt");
        for (const auto& entry : fs::directory_iterator(folder / "files"))
            m.files[entry.path().filename().string()] = slurp(entry.path());
        const std::string order = slurp(folder / "files.txt");
        for (size_t start = 0; start < order.size();) {
            size_t end = order.find('\n', start);
            if (end == std::string::npos) end = order.size();
            const std::string line = order.substr(start, end - start);
            const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
            if (tab1 != std::string::npos && tab2 != std::string::npos)
                m.attachments.push_back(
                    {line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
            start = end + 1;
        }
        list.push_back(std::move(m));
    }
    return list;
}

bool SmtpServer::stalled() const { return std::filesystem::exists(std::filesystem::path(dir_) / "stalled"); }

bool SmtpServer::clientHungUp() const {
    namespace fs = std::filesystem;
    // The server notes the hang-up a moment after the client has gone; a client still connected is found
    // out when the hold ends.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(fs::path(dir_) / "hung-up") && !fs::exists(fs::path(dir_) / "held-out") &&
           std::chrono::steady_clock::now() < giveUp)
        ::usleep(10000);
    return fs::exists(fs::path(dir_) / "hung-up");
}

std::vector<std::string> SmtpServer::logins() const {
    std::vector<std::string> lines;
    const std::string text = slurp(std::filesystem::path(dir_) / "logins");
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string SmtpServer::received() const { return slurp(std::filesystem::path(dir_) / "received"); }

std::string refusedSmtpUrl() { return "smtp://127.0.0.1:" + std::to_string(RefusedPort()); }

}  // namespace nimbrel::test
