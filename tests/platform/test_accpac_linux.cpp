// The ACCPAC substitute over real profile files in a temporary program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "platform/linux/backends.h"
#include "support/fake_platform.h"

using nimbrel::test::TempDir;
using nimbrel::test::writeFile;

namespace {

// Counts every look at the substitute's profile.
class CountingFileSystem : public platform::LinuxFileSystem {
public:
    int touches = 0;
    std::optional<uint32_t> attributes(const std::string& path) override {
        if (path.find("accpac-session.ini") != std::string::npos) ++touches;
        return LinuxFileSystem::attributes(path);
    }
    std::string readFile(const std::string& path) override {
        if (path.find("accpac-session.ini") != std::string::npos) ++touches;
        return LinuxFileSystem::readFile(path);
    }
};

const char* kSample =
    "[Session]\r\n"
    "SignOn=1\r\n"
    "IsOpen=1\r\n"
    "User=ADMIN\r\n"
    "CompanyId=SAMLTD\r\n"
    "CompanyName=Sample Company Ltd.\r\n"
    "SessionDate=2026-12-24\r\n"
    "Version=6.6A\r\n"
    "ProgramsPath=/opt/accpac/programs\r\n"
    "SharedDataPath=/opt/accpac/shared\r\n"
    "RemoteConnection=1\r\n"
    "ServerName=SQL01\r\n"
    "ProductSeries=1\r\n"
    "DatabaseSeries=2\r\n"
    "\r\n"
    "[ActiveApplications]\r\n"
    "Count=3\r\n"
    "Id1=GL\r\n"
    "Sequence1=00\r\n"
    "Id2=AR\r\n"
    "Sequence2=00\r\n"
    "Id3=AP\r\n"
    "Sequence3=01\r\n"
    "\r\n"
    "[Organisations]\r\n"
    "Count=2\r\n"
    "Id1=SAMSYS\r\n"
    "Name1=Sample System\r\n"
    "SystemDatabaseId1=\r\n"
    "Id2=SAMLTD\r\n"
    "Name2=Sample Company Ltd.\r\n"
    "SystemDatabaseId2=SAMSYS\r\n";

struct Substitute : ::testing::Test {
    TempDir dir;
    CountingFileSystem fs;
    nimbrel::test::FakeSystemInfo system;
    platform::LinuxAccpac accpac{fs, system};
    std::unique_ptr<platform::AccpacSessionManager> manager = accpac.createSessionManager();
    std::unique_ptr<platform::AccpacSession> session = accpac.createSession();

    Substitute() { system.folder = dir.path(); }
    void profile(const std::string& text) { writeFile(dir.file("accpac-session.ini"), text); }
    int32_t signOn() { return manager->signOn("", *session); }
    // The failure a read raises, as "number: description".
    template <class F>
    std::string failure(F&& f) {
        try {
            f();
        } catch (const platform::Failure& e) {
            return std::to_string(e.number()) + ": " + e.description();
        }
        return "no failure";
    }
};

TEST_F(Substitute, SignsOnWithTheProfileValues) {
    profile(kSample);
    EXPECT_EQ(signOn(), 1);
    EXPECT_TRUE(session->isOpen());
    EXPECT_EQ(session->user(), "ADMIN");
    EXPECT_EQ(session->companyId(), "SAMLTD");
    EXPECT_EQ(session->companyName(), "Sample Company Ltd.");
    EXPECT_EQ(session->version(), "6.6A");
    EXPECT_EQ(session->programsPath(), "/opt/accpac/programs");
    EXPECT_EQ(session->sharedDataPath(), "/opt/accpac/shared");
    EXPECT_EQ(session->serverName(), "SQL01");
    EXPECT_TRUE(session->remoteConnection());
    EXPECT_EQ(session->productSeries(), 1);
    EXPECT_EQ(session->databaseSeries(), 2);
    const platform::LocalTime d = session->sessionDate();
    EXPECT_EQ(std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second),
              std::make_tuple(2026, 12, 24, 0, 0, 0));

    auto applications = session->openCompanyLink(1, 0)->activeApplications();
    ASSERT_EQ(applications->count(), 3);
    EXPECT_EQ(applications->item(0).id, "GL");
    EXPECT_EQ(applications->item(2).id, "AP");
    EXPECT_EQ(applications->item(2).sequence, "01");

    auto organisations = session->organisations();
    ASSERT_EQ(organisations->count(), 2);
    EXPECT_EQ(organisations->item(0).id, "SAMSYS");
    EXPECT_EQ(organisations->item(0).systemDatabaseId, "");
    EXPECT_EQ(organisations->item(1).name, "Sample Company Ltd.");
    EXPECT_EQ(organisations->item(1).systemDatabaseId, "SAMSYS");
}

TEST_F(Substitute, ValuesAreTrimmedAndNamesIgnoreLetterCase) {
    profile("[session]\nsignon = 1 \ncompanyid =  SAMLTD  \nisopen=Yes\nRemoteConnection=false\n");
    EXPECT_EQ(signOn(), 1);
    EXPECT_EQ(session->companyId(), "SAMLTD");
    EXPECT_TRUE(session->isOpen());
    EXPECT_FALSE(session->remoteConnection());
    EXPECT_EQ(session->user(), "");  // a text key that is absent reads as empty text
    EXPECT_EQ(session->openCompanyLink(1, 0)->activeApplications()->count(), 0);  // no list section
}

TEST_F(Substitute, RelativePathsStartAtTheProfileFolder) {
    profile("[Session]\r\nSignOn=1\r\nProgramsPath=programs\r\nSharedDataPath=\r\n");
    ASSERT_EQ(signOn(), 1);
    EXPECT_EQ(session->programsPath(), dir.path() + "/programs");
    EXPECT_EQ(session->sharedDataPath(), "");
}

struct NoSignOnCase {
    const char* name;
    const char* profile;  // nullptr: no file
};

class SubstituteNoSignOn : public Substitute, public ::testing::WithParamInterface<NoSignOnCase> {};

TEST_P(SubstituteNoSignOn, ResultStaysZeroAndTheSessionHoldsNothing) {
    if (GetParam().profile) profile(GetParam().profile);
    EXPECT_EQ(signOn(), 0);
    EXPECT_EQ(session->companyId(), "");
    EXPECT_FALSE(session->isOpen());
    EXPECT_EQ(session->user(), "");
    EXPECT_EQ(session->programsPath(), "");
    EXPECT_EQ(session->productSeries(), 0);
    EXPECT_EQ(session->organisations()->count(), 0);
    EXPECT_EQ(session->openCompanyLink(1, 0)->activeApplications()->count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubstituteNoSignOn,
    ::testing::Values(NoSignOnCase{"NoProfile", nullptr},
                      NoSignOnCase{"SignOnZero", "[Session]\r\nSignOn=0\r\nCompanyId=SAMLTD\r\n"},
                      NoSignOnCase{"SignOnTwo", "[Session]\r\nSignOn=2\r\nCompanyId=SAMLTD\r\n"},
                      NoSignOnCase{"SignOnMissing", "[Session]\r\nCompanyId=SAMLTD\r\n"},
                      NoSignOnCase{"EmptyFile", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Substitute, AFailedSignOnForgetsAnEarlierOne) {
    profile(kSample);
    ASSERT_EQ(signOn(), 1);
    profile("[Session]\r\nSignOn=0\r\n");
    EXPECT_EQ(signOn(), 0);
    EXPECT_EQ(session->companyId(), "");
}

TEST_F(Substitute, NothingButTheSignOnOpensTheProfile) {
    profile(kSample);
    manager->setApplicationId("CS");
    manager->setApplicationVersion("66A");
    manager->setProgramName("CS0001");
    manager->setServerName("");
    manager->setAppHandle(0);
    EXPECT_EQ(session->companyId(), "");
    EXPECT_EQ(fs.touches, 0);
    signOn();
    EXPECT_GT(fs.touches, 0);
}

TEST_F(Substitute, AProfileFolderInPlaceOfTheFileIsNoSignOn) {
    std::filesystem::create_directory(dir.file("accpac-session.ini"));
    EXPECT_EQ(signOn(), 0);
}

TEST_F(Substitute, MalformedValuesFailTheReadThatMeetsThem) {
    profile(
        "[Session]\r\nSignOn=1\r\nSessionDate=24/12/2026\r\nIsOpen=maybe\r\nProductSeries=four\r\n"
        "[ActiveApplications]\r\nCount=abc\r\n"
        "[Organisations]\r\nCount=2\r\nId1=A\r\nName1=B\r\nSystemDatabaseId1=\r\nId2=C\r\n");
    ASSERT_EQ(signOn(), 1);
    const std::string ini = dir.file("accpac-session.ini");
    EXPECT_EQ(failure([&] { session->sessionDate(); }),
              "13: Type mismatch: [Session] SessionDate in " + ini + " is not a date (\"24/12/2026\")");
    EXPECT_EQ(failure([&] { session->isOpen(); }),
              "13: Type mismatch: [Session] IsOpen in " + ini + " is not 1 or 0 (\"maybe\")");
    EXPECT_EQ(failure([&] { session->productSeries(); }),
              "13: Type mismatch: [Session] ProductSeries in " + ini + " is not a number (\"four\")");
    EXPECT_EQ(failure([&] { session->databaseSeries(); }),
              "5: The ACCPAC session profile has no [Session] DatabaseSeries in " + ini);
    EXPECT_EQ(failure([&] { session->openCompanyLink(1, 0)->activeApplications()->count(); }),
              "13: Type mismatch: [ActiveApplications] Count in " + ini + " is not a number (\"abc\")");
    auto organisations = session->organisations();
    EXPECT_EQ(organisations->count(), 2);
    EXPECT_EQ(organisations->item(0).id, "A");
    EXPECT_EQ(failure([&] { organisations->item(1); }),
              "5: The ACCPAC session profile has no [Organisations] Name2 in " + ini);
    EXPECT_EQ(failure([&] { organisations->item(2); }).substr(0, 38),
              "5: Invalid procedure call or argument:");
}

struct DateCase {
    const char* name;
    const char* text;
    bool valid;
    platform::LocalTime t;
};

class SessionDateText : public ::testing::TestWithParam<DateCase> {};

TEST_P(SessionDateText, ParsesOnlyIsoDates) {
    const auto got = platform::LinuxAccpac::parseSessionDate(GetParam().text);
    ASSERT_EQ(got.has_value(), GetParam().valid);
    if (!got) return;
    const auto& e = GetParam().t;
    EXPECT_EQ(std::tie(got->year, got->month, got->day, got->hour, got->minute, got->second),
              std::tie(e.year, e.month, e.day, e.hour, e.minute, e.second));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionDateText,
    ::testing::Values(
        DateCase{"Date", "2026-12-24", true, {2026, 12, 24, 0, 0, 0, 0}},
        DateCase{"DateAndTime", "2026-12-24 14:05:09", true, {2026, 12, 24, 14, 5, 9, 0}},
        DateCase{"IsoT", "2026-12-24T14:05", true, {2026, 12, 24, 14, 5, 0, 0}},
        DateCase{"LeapDay", "2024-02-29", true, {2024, 2, 29, 0, 0, 0, 0}},
        DateCase{"NoLeapDay", "2026-02-29", false, {}}, DateCase{"Month13", "2026-13-01", false, {}},
        DateCase{"Day32", "2026-01-32", false, {}}, DateCase{"Hour24", "2026-01-01 24:00", false, {}},
        DateCase{"LocalForm", "24/12/2026", false, {}}, DateCase{"Empty", "", false, {}},
        DateCase{"TrailingText", "2026-12-24x", false, {}}, DateCase{"SignedYear", "+026-12-24", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
