// Office probes, file versions and the files of the program's own folder.
#include <gtest/gtest.h>

#include "platform/windows/backends.h"
#include "version.h"
#include "win_test_support.h"

namespace {

TEST(WindowsOffice, ApplicationsThatAreNotInstalledGiveNothing) {
    platform::WindowsOffice office;
    for (const char* id : {"Excel.Application", "Access.Application", "Word.Application"})
        EXPECT_EQ(office.applicationVersion(id), std::nullopt) << id;
}

TEST(WindowsOffice, FileVersionOfOurOwnExecutableIsTheProjectVersion) {
    platform::WindowsOffice office;
    platform::WindowsSystemInfo s;
    EXPECT_EQ(office.fileVersion(s.programFolder() + "\\" + s.executableDisplayName()),
              NIMBREL_TEST_PROJECT_VERSION);
}

TEST(WindowsOffice, FileVersionOfAFileWithoutOneIsEmpty) {
    nimbrel::wintest::TempFolder dir;
    platform::WindowsFileSystem fs;
    fs.writeFileAtomic(dir.file("plain.txt"), "no resource here");
    platform::WindowsOffice office;
    EXPECT_EQ(office.fileVersion(dir.file("plain.txt")), "");
    EXPECT_EQ(office.fileVersion(dir.file("missing.dll")), "");
}

}  // namespace
