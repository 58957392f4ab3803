// Files through the wide functions, in a folder whose name holds a letter outside ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/failure.h"
#include "platform/windows/backends.h"
#include "win_test_support.h"

namespace {

const std::string kUmlautFolder =
    "Pr\xC3\xBC"
    "fung";  // "Prüfung" in UTF-8

TEST(WindowsFileSystem, NonAsciiFolderHoldsFilesThatAreFoundAndRead) {
    nimbrel::wintest::TempFolder base;
    platform::WindowsFileSystem fs;
    const std::string folder = base.path() + "\\" + kUmlautFolder;
    fs.createFolder(folder);
    fs.createFolder(folder);  // already there counts as created
    fs.writeFileAtomic(folder + "\\NB-1.log", "first");
    fs.appendText(folder + "\\NB-1.log", " and more");
    EXPECT_EQ(fs.readFile(folder + "\\NB-1.log"), "first and more");
    const auto found = fs.find(folder + "\\nb-*.LOG");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "NB-1.log");
    ASSERT_TRUE(fs.findFirst(folder + "\\*.log").has_value());
    const auto a = fs.attributes(folder);
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(*a & platform::attr::kDirectory);
    const auto entries = fs.list(base.path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, kUmlautFolder);
    EXPECT_TRUE(entries[0].isDirectory);
}

TEST(WindowsFileSystem, PartialFileAppearsOnlyWhenCommitted) {
    nimbrel::wintest::TempFolder base;
    platform::WindowsFileSystem fs;
    const std::string path = base.file("download.exe");
    fs.writeFileAtomic(path, "old");
    {
        auto part = fs.createPartialFile(path);
        part->write("new", 3);
        EXPECT_EQ(fs.readFile(path), "old");
    }  // dropped: the old file stays, the temporary one goes
    EXPECT_EQ(fs.readFile(path), "old");
    EXPECT_EQ(fs.list(base.path()).size(), 1u);
    auto part = fs.createPartialFile(path);
    part->write("new", 3);
    part->commit();
    EXPECT_EQ(fs.readFile(path), "new");
    EXPECT_EQ(fs.list(base.path()).size(), 1u);
}

TEST(WindowsFileSystem, MakeSureDirectoryPathExistsCreatesEveryFolder) {
    nimbrel::wintest::TempFolder base;
    platform::WindowsFileSystem fs;
    EXPECT_TRUE(fs.makeSureDirectoryPathExists(base.path() + "\\a\\" + kUmlautFolder + "\\c\\file.txt"));
    EXPECT_TRUE(fs.attributes(base.path() + "\\a\\" + kUmlautFolder + "\\c").has_value());
    EXPECT_FALSE(fs.attributes(base.path() + "\\a\\" + kUmlautFolder + "\\c\\file.txt").has_value());
}

TEST(WindowsFileSystem, FailuresCarryTheSystemCode) {
    nimbrel::wintest::TempFolder base;
    platform::WindowsFileSystem fs;
    try {
        fs.readFile(base.file("missing.txt"));
        FAIL() << "read a missing file";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), ERROR_FILE_NOT_FOUND);
        EXPECT_NE(f.description().find("missing.txt"), std::string::npos);
    }
    EXPECT_THROW(fs.removeFile(base.file("missing.txt")), platform::Failure);
}

TEST(WindowsFileSystem, ADeviceIsWrittenThroughAndAFolderRefused) {
    nimbrel::wintest::TempFolder base;
    platform::WindowsFileSystem fs;
    // NUL takes the bytes; no file of that name (nor a temporary one) appears anywhere.
    fs.writeFileAtomic("NUL", "discarded");
    auto part = fs.createPartialFile("NUL");
    part->write("discarded", 9);
    part->commit();
    for (const auto& write : {std::function<void()>([&] { fs.writeFileAtomic(base.path(), "x"); }),
                              std::function<void()>([&] { fs.createPartialFile(base.path()); })}) {
        try {
            write();
            ADD_FAILURE() << "wrote onto a folder";
        } catch (const platform::Failure& f) {
            EXPECT_NE(f.description().find("it is a folder"), std::string::npos) << f.description();
        }
    }
    EXPECT_TRUE(fs.list(base.path()).empty());
}

}  // namespace
