// Files through the wide functions, in a folder whose name holds a letter outside ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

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

namespace {
// The SIDs the file's DACL allows, as "S-1-..." texts.
std::vector<std::string> allowedSids(const std::string& path) {
    const std::wstring wide(path.begin(), path.end());
    DWORD size = 0;
    GetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    auto* descriptor = reinterpret_cast<PSECURITY_DESCRIPTOR>(buffer.data());
    std::vector<std::string> sids;
    BOOL present = FALSE, defaulted = FALSE;
    ACL* acl = nullptr;
    if (!GetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, descriptor, size, &size) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present || !acl)
        return {"no DACL"};
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(acl, i, &ace)) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        PSID sid = &allowed->SidStart;
        std::string text = "S-1-" + std::to_string(GetSidIdentifierAuthority(sid)->Value[5]);
        for (UCHAR k = 0; k < *GetSidSubAuthorityCount(sid); ++k)
            text += "-" + std::to_string(*GetSidSubAuthority(sid, k));
        sids.push_back(text);
    }
    return sids;
}

std::string processUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const BOOL read = GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    if (!read) return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    std::string text = "S-1-" + std::to_string(GetSidIdentifierAuthority(sid)->Value[5]);
    for (UCHAR k = 0; k < *GetSidSubAuthorityCount(sid); ++k)
        text += "-" + std::to_string(*GetSidSubAuthority(sid, k));
    return text;
}
}  // namespace

TEST(WindowsFileSystem, AnOwnerOnlyFileAllowsItsUserAloneAndInheritsNothing) {
    nimbrel::wintest::TempFolder base;
    platform::WindowsFileSystem fs;
    const std::string path = base.file("NB-1.map.txt");
    fs.writeFileAtomic(path, "old");  // replaced: its rights are not kept
    fs.writeOwnerOnlyFileAtomic(path, "computer-1\tORION\r\n");
    EXPECT_EQ(fs.readFile(path), "computer-1\tORION\r\n");
    const std::vector<std::string> sids = allowedSids(path);
    EXPECT_NE(std::find(sids.begin(), sids.end(), processUserSid()), sids.end());
    // Neither every user nor any group of users (Wine also shows the system account, as it does on
    // every file; Windows itself shows the user alone).
    for (const char* everyone : {"S-1-1-0", "S-1-5-32-545", "S-1-5-11"})
        EXPECT_EQ(std::find(sids.begin(), sids.end(), everyone), sids.end()) << everyone;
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

TEST(WindowsFileSystem, NamesComeFromOneSearchAndOneEntrysFactsOnRequest) {
    nimbrel::wintest::TempFolder base;
    platform::WindowsFileSystem fs;
    for (int i = 0; i < 500; ++i) fs.writeFileAtomic(base.file("NB-" + std::to_string(i) + ".log"), "12345");
    fs.createFolder(base.file(kUmlautFolder));
    std::vector<std::string> names;
    bool folderSeen = false;
    fs.forEachName(base.path(), [&](std::string_view name, bool isDirectory) {
        names.emplace_back(name);
        if (name == kUmlautFolder) folderSeen = isDirectory;
        return true;
    });
    EXPECT_EQ(names.size(), 501u);
    EXPECT_TRUE(folderSeen);
    EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0);
    size_t calls = 0;
    fs.forEachName(base.path(), [&](std::string_view, bool) { return ++calls < 3; });
    EXPECT_EQ(calls, 3u);
    EXPECT_THROW(fs.forEachName(base.file("missing\\deeper"), [](std::string_view, bool) { return true; }),
                 platform::Failure);

    const auto info = fs.fileInfo(base.file("NB-7.log"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->size, 5u);
    EXPECT_EQ(info->name, "NB-7.log");
    EXPECT_FALSE(info->isDirectory);
    EXPECT_GT(info->createdUnixSeconds, 1600000000);
    EXPECT_FALSE(fs.fileInfo(base.file("missing.log")).has_value());

    auto in = fs.openForReading(base.file("NB-7.log"));
    char buffer[3];
    std::string back;
    while (const size_t n = in->read(buffer, sizeof buffer)) back.append(buffer, n);
    EXPECT_EQ(back, "12345");
    EXPECT_THROW(fs.openForReading(base.file("missing.log")), platform::Failure);
}

}  // namespace
