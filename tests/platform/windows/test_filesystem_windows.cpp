// Files through the wide functions, in a folder whose name holds a letter outside ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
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
    fs.writeUsersFile(folder + "\\NB-1.log", "first");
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
    fs.writeUsersFile(path, "old");  // replaced: its rights are not kept
    fs.writeOwnFile(path, "computer-1\tORION\r\n", true);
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
    fs.writeUsersFile(path, "old");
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
    fs.writeUsersFile("NUL", "discarded");
    auto part = fs.createPartialFile("NUL");
    part->write("discarded", 9);
    part->commit();
    for (const auto& write : {std::function<void()>([&] { fs.writeUsersFile(base.path(), "x"); }),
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
    for (int i = 0; i < 500; ++i) fs.writeUsersFile(base.file("NB-" + std::to_string(i) + ".log"), "12345");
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

// A folder's stamp: its identity stays, its last-write time moves with every entry made, removed or
// renamed in it, and it settles once the system time has moved past it.
TEST(WindowsFileSystem, AFolderStampMovesWithEveryChangeOfItsEntriesAndSettles) {
    nimbrel::wintest::TempFolder base;
    platform::WindowsFileSystem fs;
    const std::string folder = base.file("Logs");
    fs.createFolder(folder);
    auto settledStamp = [&] {
        std::optional<platform::FolderStamp> s = fs.folderStamp(folder);
        for (int tries = 0; s && !s->settled && tries < 400; ++tries) {
            Sleep(5);
            s = fs.folderStamp(folder);
        }
        return s;
    };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"made", [&] { fs.writeUsersFile(folder + "\\NB-1.log", "x"); }},
        {"renamed",
         [&] {
             EXPECT_TRUE(MoveFileW(std::wstring(folder.begin(), folder.end()).append(L"\\NB-1.log").c_str(),
                                   std::wstring(folder.begin(), folder.end()).append(L"\\NB-2.log").c_str()));
         }},
        {"removed", [&] { fs.removeFile(folder + "\\NB-2.log"); }},
    };
    for (const auto& [what, change] : changes) {
        const auto before = settledStamp();
        ASSERT_TRUE(before && before->settled) << what;
        change();
        const auto after = fs.folderStamp(folder);
        ASSERT_TRUE(after);
        EXPECT_FALSE(after->sameFolderState(*before)) << what;
        EXPECT_EQ(after->volume, before->volume);
        EXPECT_EQ(after->id, before->id);
    }
    EXPECT_FALSE(fs.folderStamp(base.file("missing")));
}

// One holder at a time; the next gets the lock once the first lets go.
TEST(WindowsFileSystem, AFolderLockHasOneHolderAtATime) {
    nimbrel::wintest::TempFolder base;
    platform::WindowsFileSystem fs;
    auto first = fs.lockFolder(base.path());
    ASSERT_TRUE(first);
    EXPECT_FALSE(fs.lockFolder(base.path()));  // after about a second of waiting
    first.reset();
    EXPECT_TRUE(fs.lockFolder(base.path()));
    EXPECT_FALSE(fs.lockFolder(base.file("missing")));
}

namespace {
std::string readAll(const std::string& path) {
    platform::WindowsFileSystem fs;
    return fs.readFile(path);
}

}  // namespace

TEST(WindowsOwnFiles, ANewFileTakesAFreeNameOnceAndNeverReplaces) {
    nimbrel::wintest::TempFolder dir;
    platform::WindowsFileSystem fs;
    EXPECT_TRUE(fs.createOwnFile(dir.file("NB-1.log"), "first"));
    EXPECT_FALSE(fs.createOwnFile(dir.file("NB-1.log"), "second"));
    EXPECT_EQ(readAll(dir.file("NB-1.log")), "first");
    fs.createFolder(dir.file("NB-2.log"));
    EXPECT_FALSE(fs.createOwnFile(dir.file("NB-2.log"), "x"));
    fs.writeOwnFile(dir.file("NB-1.log"), "replaced");
    EXPECT_EQ(readAll(dir.file("NB-1.log")), "replaced");
    EXPECT_THROW(fs.writeOwnFile(dir.file("NB-2.log"), "x"), platform::Failure);
    fs.appendOwnText(dir.file("NB-ErrorLog-PC-1.txt"), "one");
    fs.appendOwnText(dir.file("NB-ErrorLog-PC-1.txt"), "two");
    EXPECT_EQ(readAll(dir.file("NB-ErrorLog-PC-1.txt")), "onetwo");
    // No temporary file left beside them.
    std::vector<std::string> names;
    for (const auto& e : fs.list(dir.path())) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"NB-1.log", "NB-2.log", "NB-ErrorLog-PC-1.txt"}));
}

// A link planted under a name of the program's own: replaced or refused, never written through.
TEST(WindowsOwnFiles, ALinkUnderTheNameIsNeverWrittenThrough) {
    // Wine makes no links from the Windows side: scripts/test-windows plants them (the system's own
    // symbolic links, which Wine follows as any file name) in this folder beforehand.
    const char* planted = getenv("NIMBREL_TEST_LINKS");
    if (!planted) GTEST_SKIP() << "NIMBREL_TEST_LINKS names no folder of planted links";
    const std::string logs = std::string(planted) + "\\logs\\";
    const std::string elsewhere = std::string(planted) + "\\elsewhere\\";
    platform::WindowsFileSystem fs;
    ASSERT_EQ(readAll(elsewhere + "passwd"), "root:x:0:0");
    fs.writeOwnFile(logs + "NB-1.log", "the log");
    EXPECT_FALSE(fs.createOwnFile(logs + "NB-2.log", "the log"));
    for (const char* name : {"NB-ErrorLog-PC-1.txt", "NB-ErrorLog-PC-2.txt"}) {
        try {
            fs.appendOwnText(logs + name, "record");
            ADD_FAILURE() << "appended through " << name;
        } catch (const platform::Failure& f) {
            EXPECT_NE(f.description().find("link"), std::string::npos) << f.description();
        }
    }
    EXPECT_EQ(readAll(logs + "NB-1.log"), "the log");
    EXPECT_EQ(readAll(elsewhere + "passwd"), "root:x:0:0");
    // Nothing made beside it: the dangling link's target was not created.
    EXPECT_EQ(fs.list(elsewhere).size(), 1u);
}

TEST(WindowsOwnFiles, StaleTemporaryFilesGoByTheirFormAndAge) {
    nimbrel::wintest::TempFolder dir;
    platform::WindowsFileSystem fs;
    // A temporary file as the backend names it, left by a write that never finished.
    const std::string stale = dir.file(".NB-20261224-093015.log.4242.0.1f3a.tmp");
    const std::string fresh = dir.file(".NB-20261224-093016.log.4242.1.1f3a.tmp");
    const std::string other = dir.file(".Other.log.4242.0.1f3a.tmp");
    for (const auto& p : {stale, fresh, other}) fs.writeUsersFile(p, "partial");
    for (const auto& p : {stale, other}) {
        const std::wstring w(p.begin(), p.end());
        HANDLE h = CreateFileW(w.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
        t.QuadPart -= 2ull * 24 * 3600 * 10'000'000;
        FILETIME old{t.LowPart, t.HighPart};
        ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
        CloseHandle(h);
    }
    const size_t removed = fs.removeStaleTemporaryFiles(
        dir.path(), [](std::string_view n) { return n.starts_with("NB-"); }, 24 * 3600);
    EXPECT_EQ(removed, 1u);
    EXPECT_FALSE(fs.attributes(stale).has_value());
    EXPECT_TRUE(fs.attributes(fresh).has_value());
    EXPECT_TRUE(fs.attributes(other).has_value());
}

}  // namespace
