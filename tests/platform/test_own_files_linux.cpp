// The files whose names the program makes: written in their folder itself, never through a link planted
// under the name, while the folders on the way (a Logs folder that is a link) are followed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/linux/backends.h"
#include "support/fake_platform.h"

using namespace nimbrel::test;
using platform::LinuxFileSystem;
namespace fs = std::filesystem;

namespace {

// What a planted link stands for: a file of another user elsewhere (a stand-in for /etc/passwd).
constexpr const char* kOutside = "root:x:0:0:root:/root:/bin/bash\n";

struct Planted {
    const char* name;
    std::function<void(const TempDir& folder, const TempDir& elsewhere, const std::string& at)> plant;
};

const std::vector<Planted>& plantings() {
    static const std::vector<Planted> all = {
        {"LinkToAFile", [](const TempDir&, const TempDir& e,
                           const std::string& at) { fs::create_symlink(e.file("passwd"), at); }},
        {"DanglingLink", [](const TempDir&, const TempDir& e,
                            const std::string& at) { fs::create_symlink(e.file("made-by-the-run"), at); }},
        {"RelativeLinkOut",
         [](const TempDir&, const TempDir& e, const std::string& at) {
             fs::create_symlink(fs::relative(e.file("passwd"), fs::path(at).parent_path()), at);
         }},
        {"HardLink", [](const TempDir&, const TempDir& e,
                        const std::string& at) { fs::create_hard_link(e.file("passwd"), at); }},
    };
    return all;
}

class OwnFiles : public ::testing::TestWithParam<Planted> {
protected:
    void SetUp() override {
        writeFile(elsewhere.file("passwd"), kOutside);
        ASSERT_EQ(::chmod(elsewhere.file("passwd").c_str(), 0644), 0);
        // A hard link needs one file system: the folder and elsewhere are both test folders of one.
        at = logs.file("NB-20261224-093015.log");
        GetParam().plant(logs, elsewhere, at);
    }
    // Nothing outside the Logs folder changed: the stand-in file as it was, nothing new beside it.
    void expectOutsideUntouched() {
        EXPECT_EQ(readFile(elsewhere.file("passwd")), kOutside);
        EXPECT_EQ(listNames(elsewhere.path()), std::vector<std::string>{"passwd"});
        struct stat st;
        ASSERT_EQ(::stat(elsewhere.file("passwd").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
    TempDir logs, elsewhere;
    std::string at;
    LinuxFileSystem files;
};

TEST_P(OwnFiles, AReplacingWriteReplacesTheLinkItself) {
    files.writeOwnFile(at, "the session log");
    expectOutsideUntouched();
    struct stat st;
    ASSERT_EQ(::lstat(at.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(readFile(at), "the session log");
}

TEST_P(OwnFiles, ANewFileIsNotPutWhereTheLinkIs) {
    EXPECT_FALSE(files.createOwnFile(at, "the session log"));
    expectOutsideUntouched();
    // The link is left as it was, and no temporary file beside it.
    EXPECT_EQ(listNames(logs.path()), std::vector<std::string>{"NB-20261224-093015.log"});
}

TEST_P(OwnFiles, AnAppendIsRefusedWithAClearMessage) {
    try {
        files.appendOwnText(at, "an error record\r\n");
        ADD_FAILURE() << "appended through a link";
    } catch (const platform::Failure& f) {
        EXPECT_NE(f.description().find(at), std::string::npos) << f.description();
        EXPECT_NE(f.description().find("link"), std::string::npos) << f.description();
    }
    expectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Planted, OwnFiles, ::testing::ValuesIn(plantings()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OwnFilesLinux, AppendCreatesAndAppendsToAFileOfItsOwn) {
    TempDir dir;
    LinuxFileSystem files;
    const std::string log = dir.file("NB-ErrorLog-PC-20261224.txt");
    files.appendOwnText(log, "one\r\n");
    files.appendOwnText(log, "two\r\n");
    EXPECT_EQ(readFile(log), "one\r\ntwo\r\n");
}

TEST(OwnFilesLinux, AFifoUnderTheNameIsRefusedWithoutWaiting) {
    TempDir dir;
    LinuxFileSystem files;
    const std::string log = dir.file("NB-ErrorLog-PC-20261224.txt");
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    EXPECT_THROW(files.appendOwnText(log, "record"), platform::Failure);
    EXPECT_FALSE(files.createOwnFile(log, "x"));
    struct stat st;
    ASSERT_EQ(::lstat(log.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(OwnFilesLinux, ALogsFolderThatIsALinkIsFollowed) {
    TempDir program, drive;
    LinuxFileSystem files;
    fs::create_directory(drive.file("logs"));
    fs::create_directory_symlink(drive.file("logs"), program.file("Logs"));
    files.writeOwnFile(program.file("Logs/NB-1.log"), "replaced");
    EXPECT_TRUE(files.createOwnFile(program.file("Logs/NB-2.log"), "new"));
    files.appendOwnText(program.file("Logs/NB-ErrorLog-PC-20261224.txt"), "record");
    EXPECT_EQ(readFile(drive.file("logs/NB-1.log")), "replaced");
    EXPECT_EQ(readFile(drive.file("logs/NB-2.log")), "new");
    EXPECT_EQ(readFile(drive.file("logs/NB-ErrorLog-PC-20261224.txt")), "record");
}

TEST(OwnFilesLinux, ANewFileTakesAFreeNameOnceAndNeverReplaces) {
    TempDir dir;
    LinuxFileSystem files;
    EXPECT_TRUE(files.createOwnFile(dir.file("NB-1.log"), "first"));
    EXPECT_FALSE(files.createOwnFile(dir.file("NB-1.log"), "second"));
    EXPECT_EQ(readFile(dir.file("NB-1.log")), "first");
    fs::create_directory(dir.file("NB-2.log"));
    EXPECT_FALSE(files.createOwnFile(dir.file("NB-2.log"), "x"));
    EXPECT_EQ(listNames(dir.path()), (std::vector<std::string>{"NB-1.log", "NB-2.log"}));
}

TEST(OwnFilesLinux, AFolderUnderAReplacedNameIsAFailureAndStays) {
    TempDir dir;
    LinuxFileSystem files;
    fs::create_directory(dir.file("NB-1.rtf"));
    writeFile(dir.file("NB-1.rtf/keep"), "kept");
    EXPECT_THROW(files.writeOwnFile(dir.file("NB-1.rtf"), "x"), platform::Failure);
    EXPECT_EQ(readFile(dir.file("NB-1.rtf/keep")), "kept");
    EXPECT_EQ(listNames(dir.path()), std::vector<std::string>{"NB-1.rtf"});
}

TEST(OwnFilesLinux, AnOwnerOnlyFileIsReadableByItsOwnerAlone) {
    TempDir dir;
    LinuxFileSystem files;
    const mode_t before = ::umask(0);
    files.writeOwnFile(dir.file("a.map.txt"), "map", true);
    EXPECT_TRUE(files.createOwnFile(dir.file("b.map.txt"), "map", true));
    files.writeOwnFile(dir.file("c.log"), "log");
    ::umask(before);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("a.map.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.file("b.map.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.file("c.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

// The names the user gives keep the old rule: a link there is followed and its file replaced.
TEST(OwnFilesLinux, AUserGivenNameStillFollowsItsLink) {
    TempDir dir, elsewhere;
    LinuxFileSystem files;
    writeFile(elsewhere.file("report.json"), "old");
    fs::create_symlink(elsewhere.file("report.json"), dir.file("report.json"));
    files.writeUsersFile(dir.file("report.json"), "new");
    EXPECT_EQ(readFile(elsewhere.file("report.json")), "new");
    EXPECT_TRUE(fs::is_symlink(dir.file("report.json")));
}

}  // namespace
