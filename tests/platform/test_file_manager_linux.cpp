// Showing a file in the desktop's file manager: what the Linux backend starts, with stand-ins for
// dbus-send and xdg-open on the PATH that write down how they were called.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"

using nimbrel::test::TempDir;
using nimbrel::test::writeFile;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stand-ins record their arguments in calls.txt, a line each; dbus-send ends with the given status.
struct FileManagerStandIns {
    TempDir bin, files;
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    FileManagerStandIns(bool dbus, int dbusStatus, bool xdg) {
        auto tool = [&](const char* name, int status) {
            const std::string path = bin.file(name);
            writeFile(path, "#!/bin/sh\necho \"" + std::string(name) + " $*\" >>'" + bin.file("calls.txt") +
                                "'\nexit " + std::to_string(status) + "\n");
            ::chmod(path.c_str(), 0755);
        };
        if (dbus) tool("dbus-send", dbusStatus);
        if (xdg) tool("xdg-open", 0);
        // The shell for the stand-ins, and nothing else of the system's programs.
        ::setenv("PATH", bin.path().c_str(), 1);
    }
    ~FileManagerStandIns() { ::setenv("PATH", savedPath.c_str(), 1); }
    // The calls once the last expected one is in (the programs run detached from the caller).
    std::string calls(size_t lines) const {
        std::string text;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < giveUp) {
            text = slurp(bin.file("calls.txt"));
            if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return text;
    }
};

}  // namespace

TEST(LinuxFileManager, AsksTheFileManagerToShowTheFileSelected) {
    FileManagerStandIns s(true, 0, true);
    const std::string log = s.files.file("NB-1 ü.log");
    writeFile(log, "log");
    EXPECT_TRUE(platform::LinuxFileSystem().showInFileManager(log));
    const std::string calls = s.calls(1);
    EXPECT_NE(calls.find("dbus-send --session"), std::string::npos) << calls;
    EXPECT_NE(calls.find("org.freedesktop.FileManager1.ShowItems array:string:file://" + s.files.path() +
                         "/NB-1%20%C3%BC.log"),
              std::string::npos)
        << calls;
    EXPECT_EQ(calls.find("xdg-open"), std::string::npos) << calls;
}

TEST(LinuxFileManager, WithoutAnAnswerOverDBusTheFolderIsOpened) {
    FileManagerStandIns s(true, 1, true);
    const std::string log = s.files.file("NB-1.log");
    writeFile(log, "log");
    EXPECT_TRUE(platform::LinuxFileSystem().showInFileManager(log));
    const std::string calls = s.calls(2);
    EXPECT_NE(calls.find("xdg-open " + s.files.path() + "\n"), std::string::npos) << calls;
}

TEST(LinuxFileManager, AFolderIsOpenedAsItselfAndWithNeitherProgramNothingStarts) {
    {
        FileManagerStandIns s(true, 0, true);
        EXPECT_TRUE(platform::LinuxFileSystem().showInFileManager(s.files.path()));
        EXPECT_EQ(s.calls(1), "xdg-open " + s.files.path() + "\n");
    }
    FileManagerStandIns none(false, 0, false);
    EXPECT_FALSE(platform::LinuxFileSystem().showInFileManager(none.files.path()));
}
