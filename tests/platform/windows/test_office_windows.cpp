// Office probes, file versions and the files of the program's own folder.
#include <gtest/gtest.h>
#include <windows.h>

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
    fs.writeUsersFile(dir.file("plain.txt"), "no resource here");
    platform::WindowsOffice office;
    EXPECT_EQ(office.fileVersion(dir.file("plain.txt")), "");
    EXPECT_EQ(office.fileVersion(dir.file("missing.dll")), "");
}

}  // namespace

namespace {

TEST(WindowsShell, ScreenshotIsABitmapFile) {
    // A picture needs a screen: scripts/test-windows gives one run of the tests an X display.
    if (nimbrel::wintest::envText("NIMBREL_TEST_DISPLAY") != "1") GTEST_SKIP() << "no display";
    nimbrel::wintest::TempFolder dir;
    ASSERT_TRUE(platform::win::saveActiveWindowBitmap(dir.file("shot.bmp")));
    platform::WindowsFileSystem fs;
    const std::string bytes = fs.readFile(dir.file("shot.bmp"));
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data() + sizeof(BITMAPFILEHEADER));
    EXPECT_GT(header->biWidth, 0);
    EXPECT_EQ(header->biBitCount, 24);
}

}  // namespace
