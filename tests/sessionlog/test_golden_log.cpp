// The saved pair of one run with a fixed clock on the fake platform, byte for byte. A change to any
// writer that alters a single character of either file shows here. NIMBREL_UPDATE_GOLDEN=1 rewrites
// the checked-in pair from the current build (then read the diff before committing it).
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/app_config.h"
#include "core/registry_readers.h"
#include "core/settings.h"
#include "startup/startup.h"
#include "support/app_fixture.h"
#include "support/fake_clock.h"
#include "support/http_server.h"

using namespace nimbrel;
using nimbrel::test::AppFixture;
using nimbrel::test::HttpServer;
using nimbrel::test::readFile;
using nimbrel::test::writeFile;

namespace {
const std::string kGolden = std::string(NIMBREL_TEST_FIXTURES_DIR) + "/golden/";

// The temporary folder and the server's port differ from run to run: both become fixed words.
std::string normalise(std::string text, const std::string& folder, const std::string& url) {
    for (const auto& [from, to] :
         {std::pair{folder, std::string("<FOLDER>")}, std::pair{url, std::string("<URL>")}}) {
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    }
    return text;
}
}  // namespace

TEST(GoldenSessionLog, SavedPairIsByteIdentical) {
    HttpServer server(nimbrel::test::vendorRoutes(
        "<html><head><title>Current IP Check</title></head><body>Current IP Address: "
        "203.0.113.7</body></html>"));
    AppFixture r;
    r.fake.clock.step = 0;
    r.fake.system.adapters = {{"eth0", {"192.0.2.10"}}};
    r.app.config.vendorUrl = server.baseUrl();
    r.app.config.checkIpUrl = server.baseUrl() + "/";
    modStartup::Main(r.app);
    r.controller.Form_Activate();
    ASSERT_TRUE(r.ui.boxes.empty());
    for (const char* ext : {".log", ".rtf"}) {
        const std::string got = normalise(readFile(r.dir.file(std::string("Logs/NB-20261224-093015") + ext)),
                                          r.dir.path(), server.baseUrl());
        const std::string golden = kGolden + "NB-run" + ext;
        if (std::getenv("NIMBREL_UPDATE_GOLDEN")) writeFile(golden, got);
        EXPECT_EQ(got, readFile(golden)) << ext;
    }
}
