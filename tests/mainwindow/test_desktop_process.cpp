// The desktop program as a user starts it, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/http_server.h"
#include "support/process.h"

using namespace nimbrel::test;

#ifdef NIMBREL_HAS_GUI
TEST(DesktopProcess, AutoCloseWritesBothFilesAndExits) {
    HttpServer server({{.path = "/changelogs/ping.txt", .body = "OK"},
                       {.path = "/", .body = "<body>Current IP Address: 198.51.100.4</body>"}});
    TempDir dir;
    const std::string exe = installProgram("nimbrel", dir.path());
    writeFile(dir.file("Nimbrel.ini"), "[General]\r\nSplashScreen=0\r\nAutoClose=1\r\n");
    auto r = runProcess(exe, {},
                        {{"QT_QPA_PLATFORM", "offscreen"},
                         {"NIMBREL_VENDOR_URL", server.baseUrl()},
                         {"NIMBREL_CHECKIP_URL", server.baseUrl() + "/"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> logs;
    for (const auto& n : listNames(dir.file("Logs")))
        if (n.rfind("NB-", 0) == 0) logs.push_back(n);
    ASSERT_EQ(logs.size(), 2u);
    const std::string text = readFile(dir.file("Logs/" + logs[0]));
    EXPECT_NE(text.find("External IP Address\t\t: 198.51.100.4\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 80), std::string(80, '='));
    // The rest of the settings file was filled in with the defaults.
    EXPECT_NE(readFile(dir.file("Nimbrel.ini")).find("LogTimers=1\r\n"), std::string::npos);
}
#endif
