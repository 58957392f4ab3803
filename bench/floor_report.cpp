// The floor a nimbrel-report run is measured against: a static program that does the same outside work
// and nothing else. It reads the files a run reads, asks the two loopback GETs at once (the connectivity
// test and the check-IP page), and saves two files with fsync and a rename into Logs beside itself.
// Built static, so no loader work either. Not a client for any other use: loopback, plain HTTP/1.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string readAll(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[65536];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

// "http://127.0.0.1:PORT/path" into port and path.
bool parse(const char* url, int& port, std::string& path) {
    if (!url || std::strncmp(url, "http://127.0.0.1:", 17) != 0) return false;
    char* end = nullptr;
    port = static_cast<int>(std::strtol(url + 17, &end, 10));
    path = *end ? end : "/";
    return port > 0;
}

struct Get {
    int fd = -1;
    std::string request, answer;
    size_t sent = 0;
    bool done = false;
};

bool start(Get& g, int port, const std::string& path) {
    g.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    g.request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    return g.fd >= 0 &&
           (connect(g.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || errno == EINPROGRESS);
}

void saveSynced(const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::string temp = folder + "/." + name + ".tmp", final = folder + "/" + name;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    if (write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
    fsync(fd);
    close(fd);
    rename(temp.c_str(), final.c_str());
}

}  // namespace

int main(int, char** argv) {
    std::string folder = argv[0];
    folder = folder.substr(0, folder.rfind('/'));
    std::string facts;
    for (const char* f : {"/proc/meminfo", "/proc/cpuinfo", "/proc/self/status", "/etc/os-release",
                          "/etc/resolv.conf", "/etc/hostname"})
        facts += readAll(f);
    facts += readAll(folder + "/Nimbrel.ini");

    Get gets[2];
    int port = 0;
    std::string path;
    int active = 0;
    const char* urls[2] = {std::getenv("NIMBREL_VENDOR_URL"), std::getenv("NIMBREL_CHECKIP_URL")};
    for (int i = 0; i < 2; ++i) {
        if (!parse(urls[i], port, path)) continue;
        if (i == 0) path = (path == "/" ? "" : path) + "/changelogs/ping.txt";
        if (start(gets[i], port, path)) ++active;
    }
    while (active > 0) {
        pollfd p[2];
        for (int i = 0; i < 2; ++i)
            p[i] = {gets[i].done ? -1 : gets[i].fd,
                    static_cast<short>(gets[i].sent < gets[i].request.size() ? POLLOUT : POLLIN), 0};
        if (poll(p, 2, 3000) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            Get& g = gets[i];
            if (g.done || !p[i].revents) continue;
            if (g.sent < g.request.size()) {
                const ssize_t n =
                    send(g.fd, g.request.data() + g.sent, g.request.size() - g.sent, MSG_NOSIGNAL);
                if (n > 0) {
                    g.sent += static_cast<size_t>(n);
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                // Refused or reset: this GET is over, as the report's would be.
                g.done = true;
                close(g.fd);
                --active;
                continue;
            }
            char buf[16384];
            const ssize_t n = recv(g.fd, buf, sizeof buf, 0);
            if (n > 0) {
                g.answer.append(buf, static_cast<size_t>(n));
                continue;
            }
            g.done = true;
            close(g.fd);
            --active;
        }
    }
    const std::string logs = folder + "/Logs";
    mkdir(logs.c_str(), 0777);
    std::string report = facts.substr(0, 2000) + gets[0].answer + gets[1].answer;
    saveSynced(logs, "NB-floor.log", report);
    saveSynced(logs, "NB-floor.rtf", "{\\rtf1 " + report + "}");
    std::fwrite(report.data(), 1, report.size(), stdout);
    return 0;
}
