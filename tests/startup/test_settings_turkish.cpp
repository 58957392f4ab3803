// Settings written in capitals under a Turkish locale, whose letter case is not ASCII's: there 'I'
// lowers to a dotless i, so a comparison by the locale misses OPTIONS, LOGTIMERS and EMAILTO.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/ascii.h"
#include "platform/http.h"
#include "platform/linux/backends.h"
#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/process.h"

using namespace nimbrel::test;

namespace {

constexpr const char* kTurkish = "tr_TR.UTF-8";

bool installed(const char* name) {
    const locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
    if (l) freelocale(l);
    return l != static_cast<locale_t>(0);
}

// Every section and key in capitals, each holding something other than its default.
const std::string kCapitals =
    "[GENERAL]\r\nSPLASHSCREEN=0\r\nDISABLEEMAIL=0\r\nEMAILTO=Ilkay <ilkay@example.test>\r\nAUTOSEND=0\r\n"
    "AUTOCLOSE=1\r\n[OPTIONS]\r\nLOGTIMERS=0\r\nDISABLEACCPAC=1\r\n";

// The process's own locale set for one test, and put back after it.
class UnderLocale {
public:
    explicit UnderLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~UnderLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

TEST(TurkishLocale, TheProfileAndTheHeaderNamesFoldOnlyAscii) {
    if (!installed(kTurkish)) GTEST_SKIP() << kTurkish << " is not installed";
    UnderLocale turkish(kTurkish);
    ASSERT_TRUE(turkish.ok());
    TempDir dir;
    const std::string ini = dir.file("Nimbrel.ini");
    writeFile(ini, kCapitals);
    platform::LinuxProfile profile;
    EXPECT_EQ(profile.read("Options", "LogTimers", ini), "0");
    EXPECT_EQ(profile.read("General", "EmailTo", ini), "Ilkay <ilkay@example.test>");
    EXPECT_EQ(profile.read("options", "disableaccpac", ini), "1");
    // A write replaces the key in its section rather than adding a second section.
    ASSERT_TRUE(profile.write("Options", "LogTimers", "1", ini));
    EXPECT_EQ(readFile(ini),
              "[GENERAL]\r\nSPLASHSCREEN=0\r\nDISABLEEMAIL=0\r\nEMAILTO=Ilkay "
              "<ilkay@example.test>\r\nAUTOSEND=0\r\nAUTOCLOSE=1\r\n[OPTIONS]\r\nLOGTIMERS=1\r\n"
              "DISABLEACCPAC=1\r\n");
    // Only ASCII letters fold: a dotted or dotless i is a letter of its own.
    EXPECT_TRUE(platform::equalsIgnoringAsciiCase("LOGTIMERS", "LogTimers"));
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase("LOGT\xC4\xB0MERS", "LogTimers"));  // İ
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase("Log\xC4\xB1imers", "LogTimers"));  // ı
    platform::HttpResponse response;
    response.headers = {{"CONTENT-LENGTH", "42"}};
    EXPECT_EQ(response.header("Content-Length"), "42");
}

// Both programs read the capitals under the Turkish locale and leave the file as it was: the desktop
// program, where Qt sets the user's locale for the whole process, and nimbrel-report.
struct Program {
    const char* name;
    bool desktop;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class TurkishRun : public ::testing::TestWithParam<Program> {};

TEST_P(TurkishRun, ReadsTheSettingsInCapitalsAndAddsNoneOfTheDefaults) {
    if (!installed(kTurkish)) GTEST_SKIP() << kTurkish << " is not installed";
    const Program& p = GetParam();
    HttpServer server(vendorRoutes("<body>Current IP Address: 198.51.100.4</body>"));
    TempDir dir;
    const std::string exe = installProgram(p.name, dir.path());
    writeFile(dir.file("Nimbrel.ini"), kCapitals);
    const auto r = runProcess(exe, {},
                              {{"LC_ALL", kTurkish},
                               {"LANG", kTurkish},
                               {"QT_QPA_PLATFORM", "offscreen"},
                               {"NIMBREL_VENDOR_URL", server.baseUrl()},
                               {"NIMBREL_CHECKIP_URL", server.baseUrl() + "/"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("Nimbrel.ini")), kCapitals);
    std::string log;
    for (const auto& n : listNames(dir.file("Logs")))
        if (n.starts_with("NB-") && n.ends_with(".log")) log = readFile(dir.file("Logs/" + n));
    ASSERT_FALSE(log.empty()) << "no log was saved";
    EXPECT_NE(log.find("LogTimers\t\t\t: No\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("EmailTo\t\t\t: Ilkay <ilkay@example.test>\r\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Programs, TurkishRun,
                         ::testing::Values(
#ifdef NIMBREL_HAS_GUI
                             Program{"nimbrel", true},
#endif
                             Program{"nimbrel-report", false}),
                         [](const auto& info) {
                             return std::string(info.param.desktop ? "Desktop" : "Report");
                         });

}  // namespace
