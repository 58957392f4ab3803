#include "support/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace nimbrel::test {

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::string overdue(const std::string& what, std::chrono::milliseconds deadline) {
    const long long ms = deadline.count();
    const std::string within = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
    return what + " did not end within " + within +
           " and was killed: it waits for something that never comes";
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessResult runProcess(const std::string& path, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, int asUser,
                         std::chrono::milliseconds deadline) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        auto eq = kv.find('=');
        if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : env) all[k] = v;
    std::vector<std::string> envText;
    for (const auto& [k, v] : all) envText.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{path};
    argText.insert(argText.end(), args.begin(), args.end());
    for (auto& s : argText) argv.push_back(s.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        if (asUser >= 0 && geteuid() == 0) {
            if (setgid(asUser) != 0 || setuid(asUser) != 0) _exit(126);
        }
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    ProcessResult r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buf[65536];
    const auto end = Clock::now() + deadline;
    while (open > 0) {
        const int ready = poll(fds, 2, millisecondsLeft(end));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) {
            // The deadline: its output so far stays in the result, for the failure to show.
            kill(pid, SIGKILL);
            r.timedOut = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    r.exitCode = waitFor(pid);
    if (r.timedOut) {
        const std::string message = overdue(path, deadline);
        r.exitCode = -1;
        r.err += "\n[" + message + "]\n";
        ADD_FAILURE() << message;
    }
    return r;
}

int runInChild(const std::function<int()>& work, int asUser, std::chrono::milliseconds deadline) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        if (asUser >= 0 && geteuid() == 0) {
            if (setgid(asUser) != 0 || setuid(asUser) != 0) _exit(126);
        }
        int code = 125;
        try {
            code = work();
        } catch (...) {
        }
        _exit(code);
    }
    const auto end = Clock::now() + deadline;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR) return -1;
        if (millisecondsLeft(end) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    waitFor(pid);
    ADD_FAILURE() << overdue("the child process", deadline);
    return -1;
}

std::string installProgram(const std::string& name, const std::string& folder) {
    const std::filesystem::path from = std::filesystem::path(NIMBREL_BINARY_DIR) / name;
    const std::filesystem::path to = std::filesystem::path(folder) / name;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    return to.string();
}

}  // namespace nimbrel::test
