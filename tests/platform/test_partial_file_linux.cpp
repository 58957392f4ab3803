// Files that take their final name only when complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"

using nimbrel::test::TempDir;
namespace fs = std::filesystem;

namespace {
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
size_t entries(const std::string& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}
}  // namespace

TEST(PartialFileLinux, CommitPutsTheBytesUnderTheNameAndLeavesNothingElse) {
    TempDir dir;
    platform::LinuxFileSystem fsys;
    const std::string target = dir.file("nb-setup-2018.1.0.60.exe");
    auto file = fsys.createPartialFile(target);
    EXPECT_EQ(fs::path(file->temporaryPath()).parent_path(), fs::path(dir.path()));
    file->write("abc", 3);
    file->write("def", 3);
    EXPECT_FALSE(fs::exists(target));
    file->commit();
    file.reset();
    EXPECT_EQ(contents(target), "abcdef");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(PartialFileLinux, WithoutCommitTheNameIsUntouchedAndTheTemporaryFileGoes) {
    TempDir dir;
    platform::LinuxFileSystem fsys;
    const std::string target = dir.file("setup.exe");
    std::ofstream(target, std::ios::binary) << "the old one";
    {
        auto file = fsys.createPartialFile(target);
        file->write("half", 4);
        EXPECT_TRUE(fs::exists(file->temporaryPath()));
    }
    EXPECT_EQ(contents(target), "the old one");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(PartialFileLinux, CommitReplacesAnExistingFile) {
    TempDir dir;
    platform::LinuxFileSystem fsys;
    const std::string target = dir.file("setup.exe");
    std::ofstream(target, std::ios::binary) << "the old one";
    auto file = fsys.createPartialFile(target);
    file->write("new", 3);
    file->commit();
    EXPECT_EQ(contents(target), "new");
}

TEST(PartialFileLinux, AFolderThatDoesNotExistFailsWithTheSystemsCode) {
    TempDir dir;
    platform::LinuxFileSystem fsys;
    try {
        fsys.createPartialFile(dir.file("missing/setup.exe"));
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), ENOENT);
        EXPECT_NE(std::string(f.what()).find("setup.exe"), std::string::npos);
    }
}
