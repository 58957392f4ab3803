// A run ended by SIGTERM, SIGINT or SIGHUP while it writes leaves no temporary file behind: a real
// process, stopped part way through a file, and a real signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"

using namespace nimbrel::test;

namespace {

struct Ended {
    int signal = 0;    // the signal that ended the child, 0 when it exited
    std::string temp;  // the temporary file it had on disk
};

// A child that starts writing path, says where its temporary file is, and waits to be ended by sig.
Ended endWhileWriting(const std::string& path, int sig, bool ignoreFirst = false) {
    int ready[2];
    if (::pipe(ready) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        if (ignoreFirst) ::signal(sig, SIG_IGN);
        platform::LinuxFileSystem files;
        auto file = files.createPartialFile(path);
        file->write("part of a download", 18);
        const std::string temp = file->temporaryPath() + "\n";
        if (::write(ready[1], temp.data(), temp.size()) != static_cast<ssize_t>(temp.size())) std::_Exit(3);
        for (int i = 0; i < 300; ++i) ::usleep(100000);  // ended long before this
        std::_Exit(4);
    }
    ::close(ready[1]);
    Ended ended;
    char c;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') ended.temp += c;
    ::close(ready[0]);
    ::kill(child, sig);
    if (ignoreFirst) ::kill(child, SIGKILL);  // an ignored signal did nothing; the test ends it
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    return ended;
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, RemovesTheTemporaryFileAndEndsTheProcessByTheSameSignal) {
    TempDir dir;
    const Ended ended = endWhileWriting(dir.file("nb-setup-5.0.exe"), GetParam());
    ASSERT_FALSE(ended.temp.empty());
    EXPECT_EQ(ended.signal, GetParam());
    EXPECT_FALSE(exists(ended.temp));
    EXPECT_EQ(listNames(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A process that ignores a signal (started with nohup) keeps ignoring it.
TEST(EndingSignalIgnored, StaysIgnored) {
    TempDir dir;
    const Ended ended = endWhileWriting(dir.file("nb-setup-5.0.exe"), SIGHUP, true);
    EXPECT_EQ(ended.signal, SIGKILL);
    EXPECT_TRUE(exists(ended.temp));  // SIGKILL leaves it: the next start removes it by age
}

}  // namespace
