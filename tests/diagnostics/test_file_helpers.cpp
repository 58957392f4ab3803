#include <gtest/gtest.h>

#include <filesystem>

#include "diagnostics/file_helpers.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using namespace nimbrel::modErrorHandler;
using nimbrel::test::AppFixture;
using nimbrel::test::writeFile;

TEST(FileHelpers, AddSlashGetFileTitleStripTerminator) {
    AppFixture f;
    EXPECT_EQ(AddSlash(f.app, "/srv/Logs"), "/srv/Logs/");
    EXPECT_EQ(AddSlash(f.app, "/srv/Logs/"), "/srv/Logs/");
    EXPECT_EQ(AddSlash(f.app, ""), "");
    EXPECT_EQ(GetFileTitle(f.app, "/srv/Logs/a.txt"), "a.txt");
    EXPECT_EQ(GetFileTitle(f.app, "a.txt"), "a.txt");
    EXPECT_EQ(GetFileTitle(f.app, "/srv/Logs/"), "");
    std::string field = "a.txt";
    field.resize(260, '\0');
    EXPECT_EQ(StripTerminator(f.app, field), "a.txt");
    EXPECT_EQ(StripTerminator(f.app, "plain"), "plain");
    EXPECT_TRUE(f.app.stack.entries().empty());
}

TEST(FileHelpers, DirectoryExistsWithOrWithoutTrailingSeparator) {
    AppFixture f;
    std::filesystem::create_directories(f.dir.file("Logs"));
    std::filesystem::create_directories(f.dir.file("up.per"));
    EXPECT_TRUE(DirectoryExists(f.app, f.dir.file("Logs")));
    EXPECT_TRUE(DirectoryExists(f.app, f.dir.file("Logs/")));
    EXPECT_FALSE(DirectoryExists(f.app, f.dir.file("Missing")));
    EXPECT_FALSE(DirectoryExists(f.app, f.dir.file("up.per/Missing")));
    EXPECT_TRUE(IsDirectory(f.app, f.dir.file("Logs")));
    EXPECT_FALSE(IsDirectory(f.app, f.dir.file("nothing")));
}

TEST(FileHelpers, FileExistsMatchesNamesAndPatternsWithoutRegardToCase) {
    AppFixture f;
    std::filesystem::create_directories(f.dir.file("Logs"));
    writeFile(f.dir.file("Logs/NB-20240105-134501.log"), "x");
    writeFile(f.dir.file("Logs/readme"), "x");
    struct Case {
        std::string path;
        bool expected;
    } cases[] = {
        {f.dir.file("Logs/NB-20240105-134501.log"), true},
        {f.dir.file("Logs/nb-20240105-134501.LOG"), true},
        {f.dir.file("Logs/nb*.log"), true},
        {f.dir.file("Logs/*.txt"), false},
        {f.dir.file("Logs/NB-missing.log"), false},
        {f.dir.file("Logs"), true},          // a folder: its *.* search finds entries
        {f.dir.file("Logs/readme"), false},  // no dot anywhere in the path
        {"", false},
        {" . ", false},
        {"..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExists(f.app, c.path), c.expected) << c.path;
    EXPECT_TRUE(f.ui.boxes.empty());
}

TEST(FileHelpers, CreateFolderMakesEveryLevelAndFailsQuietly) {
    AppFixture f;
    EXPECT_TRUE(CreateFolder(f.app, f.dir.file("A/B/C")));
    EXPECT_TRUE(std::filesystem::is_directory(f.dir.file("A/B/C")));
    EXPECT_TRUE(CreateFolder(f.app, f.dir.file("A/B/C")));  // existing counts as success
    writeFile(f.dir.file("file.txt"), "x");
    EXPECT_FALSE(CreateFolder(f.app, f.dir.file("file.txt/sub")));
    EXPECT_TRUE(f.ui.boxes.empty());
}
