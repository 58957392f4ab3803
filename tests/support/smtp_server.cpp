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

extern char** environ;

namespace nimbrel::test {

namespace {

constexpr int kStartWaitMs = 15000;

[[noreturn]] void fail(const std::string& what, int err) {
    throw std::runtime_error("test SMTP server: " + what + ": " + std::strerror(err));
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int readPort(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return 0;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return 0;
        char buf[64];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        line.append(buf, static_cast<size_t>(n));
    }
    return std::atoi(line.c_str());
}

}  // namespace

SmtpServer::SmtpServer(bool refuseRecipients, bool rawOnly) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "nimbrel-smtp-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("mkdtemp", errno);
    dir_ = pattern;

    std::vector<std::string> args{NIMBREL_PYTHON, std::string(NIMBREL_TEST_SUPPORT_DIR) + "/smtp_server.py",
                                  "--dir", dir_};
    if (refuseRecipients) args.push_back("--refuse-rcpt");
    if (rawOnly) args.push_back("--raw-only");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        const int e = errno;
        for (int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0) close(fd);
        stop();
        fail("pipe", e);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    if (spawned != 0) {
        close(out[0]);
        stop();
        fail("cannot start " + args[0], spawned);
    }
    pid_ = pid;
    port_ = readPort(out[0]);
    close(out[0]);
    if (port_ <= 0) {
        stop();
        fail("no port announced (is python3-aiosmtpd installed?)", ETIMEDOUT);
    }
}

SmtpServer::~SmtpServer() { stop(); }

void SmtpServer::stop() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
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
        list.push_back(std::move(m));
    }
    return list;
}

std::string refusedSmtpUrl() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("socket", errno);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int e = errno;
        close(fd);
        fail("bind", e);
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return "smtp://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

}  // namespace nimbrel::test
