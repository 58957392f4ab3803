// The names of the files of the Logs folder, which the run, e-mail, the logs list and the changes count
// share.
#include <gtest/gtest.h>

#include "core/log_files.h"
#include "support/app_fixture.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;

namespace {

TEST(SavedLogFiles, BaseNameAndPathOfARunsPair) {
    EXPECT_EQ(SavedLogBaseName("20261224-093015"), "NB-20261224-093015");
    AppFixture f;
    f.primeFacts();
    EXPECT_EQ(SavedLogBasePath(f.app, "20261224-093015"), f.app.facts.logsFolder + "/NB-20261224-093015");
    EXPECT_EQ(SavedLogPattern(), "nb*.log");
}

TEST(SavedLogFiles, TheProgramsFilesStartWithTheCodeExactly) {
    const std::pair<const char*, bool> cases[] = {{"NB-20261224-093015.rtf", true},
                                                  {"NB-ErrorLog-PC-1.txt", true},
                                                  {"NB", true},
                                                  {"nb-20261224-093015.log", false},
                                                  {"N", false},
                                                  {"XNB-1.log", false}};
    for (auto [name, ours] : cases) EXPECT_EQ(IsProgramLogsFile(name), ours) << name;
}

struct NameCase {
    const char* name;
    bool listed;
    const char* label;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class SavedLogName : public testing::TestWithParam<NameCase> {};

TEST_P(SavedLogName, ByCodeAndExtension) {
    EXPECT_EQ(IsSavedLogName(GetParam().name), GetParam().listed);
    // Every saved log is one of the program's files; Clear deletes those.
    if (GetParam().listed) {
        EXPECT_TRUE(IsProgramLogsFile(GetParam().name));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SavedLogName,
                         testing::Values(NameCase{"NB-20260105-101010.log", true, "UpperCodeLowerExt"},
                                         NameCase{"NB-20260105-101010.LOG", true, "UpperExt"},
                                         NameCase{"NB-20260105-101010.Log", true, "MixedExt"},
                                         NameCase{"nb-20260105-101010.log", false, "LowerCode"},
                                         NameCase{"Nb-20260105-101010.log", false, "MixedCode"},
                                         NameCase{"NB-20260105-101010.rtf", false, "RichText"},
                                         NameCase{"NB-ErrorLog-1.txt", false, "ErrorLog"},
                                         NameCase{"XNB-1.log", false, "CodeNotFirst"},
                                         NameCase{"NB.log", true, "BareCode"},
                                         NameCase{".log", false, "TooShort"}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
