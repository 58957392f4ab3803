#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/linux/backends.h"
#include "support/case_names.h"
#include "support/fake_platform.h"
#include "support/process.h"

using nimbrel::test::TempDir;
using platform::LinuxProfile;

namespace {

struct LookupCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    std::string expected;
};

class LinuxProfileLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LinuxProfileLookup, FindsTheValueAsTheWindowsReaderDoes) {
    const auto& c = GetParam();
    EXPECT_EQ(LinuxProfile::lookup(c.text, c.section, c.key), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxProfileLookup,
    ::testing::Values(
        LookupCase{"section and key ignore case", "[General]\r\nSplashScreen=1\r\n", "general",
                   "SPLASHSCREEN", "1"},
        LookupCase{"LF line ends", "[General]\nAutoSend=0\nAutoClose=1\n", "General", "AutoClose", "1"},
        LookupCase{"blanks around key, value and section name", "[ Options ]\r\n  LogTimers \t=  1  \r\n",
                   "Options", "LogTimers", "1"},
        LookupCase{"double quotes taken off", "[G]\r\nEmailTo=\"Brindle Works <a@b>\"\r\n", "G", "EmailTo",
                   "Brindle Works <a@b>"},
        LookupCase{"single quotes taken off", "[G]\r\nK='  padded  '\r\n", "G", "K", "  padded  "},
        LookupCase{"quotes that do not match stay", "[G]\r\nK=\"open'\r\n", "G", "K", "\"open'"},
        LookupCase{"a lone quote stays", "[G]\r\nK=\"\r\n", "G", "K", "\""},
        LookupCase{"quotes inside stay", "[G]\r\nK=a \"b\" c\r\n", "G", "K", "a \"b\" c"},
        LookupCase{"a comment line is no key of the name after its mark", "[G]\r\n;K=1\r\n", "G", "K", ""},
        LookupCase{"a comment line answers for its whole name, as the Windows reader does", "[G]\r\n;K=1\r\n",
                   "G", ";K", "1"},
        LookupCase{"hash comment is no key", "[G]\r\n#K=1\r\nK=2\r\n", "G", "K", "2"},
        LookupCase{"key of another section", "[A]\r\nK=1\r\n[B]\r\nJ=2\r\n", "B", "K", ""},
        LookupCase{"keys before any section belong to none", "K=1\r\n[G]\r\n", "G", "K", ""},
        LookupCase{"duplicate keys: the first wins", "[G]\r\nK=first\r\nk=second\r\n", "G", "K", "first"},
        LookupCase{"key in a repeated section: only the first counts", "[G]\r\nA=1\r\n[X]\r\n[g]\r\nK=2\r\n",
                   "G", "K", ""},
        LookupCase{"empty value", "[G]\r\nKey=\r\n", "G", "Key", ""},
        LookupCase{"value keeps its inner equals signs", "[G]\r\nK=a=b\r\n", "G", "K", "a=b"},
        LookupCase{"missing section", "[G]\r\nK=1\r\n", "H", "K", ""},
        LookupCase{"last line without line end", "[G]\r\nK=1", "G", "K", "1"},
        LookupCase{"byte order mark before the first section", "\xEF\xBB\xBF[G]\r\nK=1\r\n", "G", "K", "1"},
        LookupCase{"long values are not cut here", "[G]\r\nK=" + std::string(300, 'x') + "\r\n", "G", "K",
                   std::string(300, 'x')}),
    nimbrel::test::CaseNames([](const LookupCase& c) { return std::string(c.what); }));

struct UpdateCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

class LinuxProfileUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(LinuxProfileUpdate, WritesTheKeyAndKeepsEverythingElse) {
    const auto& c = GetParam();
    EXPECT_EQ(LinuxProfile::update(c.before, c.section, c.key, c.value), c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxProfileUpdate,
    ::testing::Values(
        UpdateCase{"new file", "", "Options", "LogTimers", "1", "[Options]\r\nLogTimers=1\r\n"},
        UpdateCase{"replaces the value, keeps comments and other lines",
                   "; settings\r\n[Options]\r\n# timers\r\nLogTimers=0\r\nunknown line\r\n",  //
                   "options", "LOGTIMERS", "1",
                   "; settings\r\n[Options]\r\n# timers\r\nLogTimers=1\r\nunknown line\r\n"},
        UpdateCase{"untouched LF lines stay LF", "[G]\nA=1\nB=2\n", "G", "A", "9", "[G]\nA=9\r\nB=2\n"},
        UpdateCase{"only the first of duplicate keys is replaced", "[G]\r\nK=1\r\nK=2\r\n", "G", "K", "3",
                   "[G]\r\nK=3\r\nK=2\r\n"},
        UpdateCase{"added after the last key of its section, before the blank line and the next section",
                   "[Options]\r\nLogTimers=1\r\n\r\n[General]\r\nAutoSend=0\r\n", "Options", "DisableACCPAC",
                   "0", "[Options]\r\nLogTimers=1\r\nDisableACCPAC=0\r\n\r\n[General]\r\nAutoSend=0\r\n"},
        UpdateCase{"added before a comment that introduces the next section",
                   "[A]\r\nX=1\r\n; about B\r\n[B]\r\n", "A", "Y", "2",
                   "[A]\r\nX=1\r\nY=2\r\n; about B\r\n[B]\r\n"},
        UpdateCase{"added right after the header of an empty section", "[A]\r\n\r\n[B]\r\nZ=1\r\n", "A", "Y",
                   "2", "[A]\r\nY=2\r\n\r\n[B]\r\nZ=1\r\n"},
        UpdateCase{"added to the first of repeated sections", "[A]\r\nX=1\r\n[B]\r\n[A]\r\nW=1\r\n", "A", "Y",
                   "2", "[A]\r\nX=1\r\nY=2\r\n[B]\r\n[A]\r\nW=1\r\n"},
        UpdateCase{"a key of a repeated section goes to the first", "[A]\r\nX=1\r\n[A]\r\nY=1\r\n", "A", "Y",
                   "2", "[A]\r\nX=1\r\nY=2\r\n[A]\r\nY=1\r\n"},
        UpdateCase{"the stored spelling of the key is kept", "[General]\r\n  emailto = old\r\n", "General",
                   "EmailTo", "x", "[General]\r\nemailto=x\r\n"},
        UpdateCase{"section appended after a blank line", "[Options]\r\nLogTimers=1\r\n", "General",
                   "SplashScreen", "1", "[Options]\r\nLogTimers=1\r\n\r\n[General]\r\nSplashScreen=1\r\n"},
        UpdateCase{"no second blank line before an appended section", "[Options]\r\nLogTimers=1\r\n\r\n",
                   "General", "AutoSend", "0", "[Options]\r\nLogTimers=1\r\n\r\n[General]\r\nAutoSend=0\r\n"},
        UpdateCase{"a last line without line end gets one", "[G]\r\nA=1", "G", "B", "2",
                   "[G]\r\nA=1\r\nB=2\r\n"},
        UpdateCase{"appended section after a last line without line end", "[G]\r\nA=1", "H", "B", "2",
                   "[G]\r\nA=1\r\n\r\n[H]\r\nB=2\r\n"},
        UpdateCase{"empty value written", "[G]\r\nK=1\r\n", "G", "K", "", "[G]\r\nK=\r\n"}),
    nimbrel::test::CaseNames([](const UpdateCase& c) { return std::string(c.what); }));

class LinuxProfileFile : public ::testing::Test {
protected:
    TempDir dir;
    LinuxProfile profile;
    std::string ini = dir.file("Nimbrel.ini");
};

TEST_F(LinuxProfileFile, FirstWriteCreatesTheFileWithCrLfLines) {
    ASSERT_TRUE(profile.write("Options", "LogTimers", "1", ini));
    ASSERT_TRUE(profile.write("General", "SplashScreen", "1", ini));
    EXPECT_EQ(nimbrel::test::readFile(ini),
              "[Options]\r\nLogTimers=1\r\n\r\n[General]\r\nSplashScreen=1\r\n");
    EXPECT_EQ(profile.read("general", "splashscreen", ini), "1");
    // Nothing but the settings file is left in the folder.
    EXPECT_EQ(nimbrel::test::listNames(dir.path()), std::vector<std::string>{"Nimbrel.ini"});
}

TEST_F(LinuxProfileFile, MissingFileSectionOrKeyReadsEmpty) {
    EXPECT_EQ(profile.read("General", "AutoSend", ini), "");
    nimbrel::test::writeFile(ini, "[General]\r\nAutoSend=1\r\n");
    EXPECT_EQ(profile.read("Options", "AutoSend", ini), "");
    EXPECT_EQ(profile.read("General", "AutoClose", ini), "");
    EXPECT_EQ(profile.read("General", "AutoSend", dir.path()), "");  // a folder, not a file
}

TEST_F(LinuxProfileFile, LongValueReadsBackAsItsFirst254Characters) {
    const std::string value(300, 'v');
    ASSERT_TRUE(profile.write("General", "EmailTo", value, ini));
    EXPECT_EQ(profile.read("General", "EmailTo", ini), value.substr(0, 254));
}

TEST_F(LinuxProfileFile, ReplacingKeepsTheFileModeAndOtherLines) {
    nimbrel::test::writeFile(ini, "; hand-made\n[General]\nAutoSend=0\nAutoClose=0\n");
    ASSERT_EQ(chmod(ini.c_str(), 0640), 0);
    ASSERT_TRUE(profile.write("General", "AutoSend", "1", ini));
    // Every line end CR LF afterwards, as the Windows writer leaves it (not LF and CR LF mixed).
    EXPECT_EQ(nimbrel::test::readFile(ini), "; hand-made\r\n[General]\r\nAutoSend=1\r\nAutoClose=0\r\n");
    struct stat st;
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(LinuxProfileFile, UnwritablePlaceReturnsFalseWithoutThrowing) {
    // A path below a regular file cannot be written by anyone, root included.
    nimbrel::test::writeFile(dir.file("plain"), "x");
    EXPECT_FALSE(profile.write("General", "AutoSend", "0", dir.file("plain/Nimbrel.ini")));
    EXPECT_FALSE(profile.write("General", "AutoSend", "0", dir.file("missing/Nimbrel.ini")));
}

TEST_F(LinuxProfileFile, ReadOnlyFolderReturnsFalseAndKeepsTheFile) {
    // Root writes into read-only folders, so under root the writer is nobody, owning folder and file as
    // the user does otherwise.
    const int writer = geteuid() == 0 ? nimbrel::test::kNobody : -1;
    nimbrel::test::writeFile(ini, "[General]\r\nAutoSend=0\r\n");
    if (writer >= 0) {
        ASSERT_EQ(chown(dir.path().c_str(), writer, writer), 0);
        ASSERT_EQ(chown(ini.c_str(), writer, writer), 0);
    }
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    const int code = nimbrel::test::runInChild(
        [&] { return profile.write("General", "AutoSend", "1", ini) ? 1 : 0; }, writer);
    chmod(dir.path().c_str(), 0755);
    ASSERT_NE(code, 126) << "could not become the writer";
    EXPECT_EQ(code, 0) << "the write into the read-only folder was not refused";
    EXPECT_EQ(nimbrel::test::readFile(ini), "[General]\r\nAutoSend=0\r\n");
}

TEST_F(LinuxProfileFile, LineBreaksInTheTextAreRefused) {
    // Otherwise a value could add keys or sections of its own to the file.
    nimbrel::test::writeFile(ini, "[General]\r\nEmailTo=a@b\r\n");
    EXPECT_FALSE(profile.write("General", "EmailTo", "x\r\n[Options]\r\nDisableACCPAC=1", ini));
    EXPECT_FALSE(profile.write("General\n", "EmailTo", "x", ini));
    EXPECT_FALSE(profile.write("General", "Email\nTo", "x", ini));
    EXPECT_EQ(nimbrel::test::readFile(ini), "[General]\r\nEmailTo=a@b\r\n");
}

}  // namespace
