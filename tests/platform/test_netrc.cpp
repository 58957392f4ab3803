// The netrc reader of the mail client: which login a file holds for a host, and which files are read at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/netrc.h"
#include "support/fake_platform.h"

using nimbrel::test::TempDir;
using nimbrel::test::writeFile;
using platform::lx::netrcLoginFor;

namespace {

struct NetrcCase {
    const char* name;
    const char* text;
    const char* host;
    const char* user;      // the login the address names; empty: any
    const char* expected;  // "user:password", or nullptr for no login
};

void PrintTo(const NetrcCase& c, std::ostream* os) { *os << c.name; }

class NetrcLogin : public testing::TestWithParam<NetrcCase> {};

TEST_P(NetrcLogin, ForTheHost) {
    const NetrcCase& c = GetParam();
    const auto login = netrcLoginFor(c.text, c.host, c.user);
    if (!c.expected) {
        EXPECT_FALSE(login) << login->user << ":" << login->password;
        return;
    }
    ASSERT_TRUE(login);
    EXPECT_EQ(login->user + ":" + login->password, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Text, NetrcLogin,
    testing::Values(
        NetrcCase{"OneLine", "machine mail.example.com login alice password s3cret\n", "mail.example.com", "",
                  "alice:s3cret"},
        NetrcCase{"HostWithoutRegardToCase", "machine MAIL.Example.com login alice password p\n",
                  "mail.example.com", "", "alice:p"},
        NetrcCase{"OtherHost", "machine ftp.example.com login alice password p\n", "mail.example.com", "",
                  nullptr},
        NetrcCase{"SpreadOverLines", "machine\nmail.example.com\n\tlogin alice\n\tpassword p\n",
                  "mail.example.com", "", "alice:p"},
        NetrcCase{
            "FirstOfTwoEntries",
            "machine mail.example.com login alice password p1\nmachine mail.example.com login bob password "
            "p2\n",
            "mail.example.com", "", "alice:p1"},
        NetrcCase{
            "LoginOfTheAddress",
            "machine mail.example.com login alice password p1\nmachine mail.example.com login bob password "
            "p2\n",
            "mail.example.com", "bob", "bob:p2"},
        NetrcCase{"LoginOfTheAddressMissing", "machine mail.example.com login alice password p1\n",
                  "mail.example.com", "carol", nullptr},
        NetrcCase{"DefaultAfterOtherMachines",
                  "machine ftp.example.com login alice password p1\ndefault login anon password guest\n",
                  "mail.example.com", "", "anon:guest"},
        NetrcCase{"MachineBeforeDefault",
                  "machine mail.example.com login alice password p1\ndefault login anon password guest\n",
                  "mail.example.com", "", "alice:p1"},
        NetrcCase{"PasswordAlone", "machine mail.example.com password p\n", "mail.example.com", "", ":p"},
        NetrcCase{"MachineWithoutLogin", "machine mail.example.com\n", "mail.example.com", "", nullptr},
        NetrcCase{"AccountSkipped", "machine mail.example.com account acct login alice password p\n",
                  "mail.example.com", "", "alice:p"},
        NetrcCase{"QuotedPassword",
                  "machine mail.example.com login alice password \"two words \\\"q\\\"\\\\\"\n",
                  "mail.example.com", "", "alice:two words \"q\"\\"},
        NetrcCase{"CommentLine",
                  "# machine mail.example.com login evil password x\nmachine mail.example.com login alice "
                  "password p\n",
                  "mail.example.com", "", "alice:p"},
        NetrcCase{"CommentAfterAnEntry", "machine mail.example.com login alice password p # the desk\n",
                  "mail.example.com", "", "alice:p"},
        NetrcCase{"MacroBodySkipped",
                  "macdef init\nmachine mail.example.com login evil password x\n\nmachine mail.example.com "
                  "login alice password p\n",
                  "mail.example.com", "", "alice:p"},
        NetrcCase{"CrLfLines", "machine mail.example.com\r\nlogin alice\r\npassword p\r\n",
                  "mail.example.com", "", "alice:p"},
        NetrcCase{"Empty", "", "mail.example.com", "", nullptr}),
    [](const testing::TestParamInfo<NetrcCase>& info) { return std::string(info.param.name); });

TEST(NetrcFile, ARegularFileIsRead) {
    TempDir dir;
    writeFile(dir.file(".netrc"), "machine h login a password p\n");
    EXPECT_EQ(platform::lx::readNetrcFile(dir.file(".netrc")), "machine h login a password p\n");
    // Through a link, the file it names.
    ASSERT_EQ(::symlink(dir.file(".netrc").c_str(), dir.file("link").c_str()), 0);
    EXPECT_EQ(platform::lx::readNetrcFile(dir.file("link")), "machine h login a password p\n");
}

TEST(NetrcFile, AnythingButARegularFileIsAbsentAndNeverBlocks) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(platform::lx::readNetrcFile(dir.file("fifo")));
    // A FIFO with a writer that never writes: still not read.
    const int writerSide = ::open(dir.file("fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writerSide, 0);
    EXPECT_FALSE(platform::lx::readNetrcFile(dir.file("fifo")));
    ::close(writerSide);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    EXPECT_FALSE(platform::lx::readNetrcFile(dir.file("folder")));
    EXPECT_FALSE(platform::lx::readNetrcFile(dir.file("missing")));
    EXPECT_FALSE(platform::lx::readNetrcFile("/dev/zero"));  // a device that never ends
}

TEST(NetrcFile, ALargerFileThanACredentialsFileIsNotRead) {
    TempDir dir;
    writeFile(dir.file(".netrc"), std::string(platform::lx::kNetrcMaxBytes + 1, ' '));
    EXPECT_FALSE(platform::lx::readNetrcFile(dir.file(".netrc")));
    writeFile(dir.file(".netrc"), std::string(platform::lx::kNetrcMaxBytes, ' '));
    EXPECT_TRUE(platform::lx::readNetrcFile(dir.file(".netrc")));
}

}  // namespace
