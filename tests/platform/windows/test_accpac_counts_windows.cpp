// The ACCPAC classes answering a count that no list holds: the backend refuses it as one Overflow
// instead of handing the program a loop over two billion items that are not there.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/accpac.h"
#include "platform/failure.h"
#include "platform/windows/backends.h"
#include "win_test_support.h"

namespace {

using nimbrel::wintest::envText;

bool registered() { return envText("NIMBREL_TEST_COM_SERVERS") == "registered"; }

// The test server's profile with one line replaced, in a folder of its own, named in the environment
// while it lives.
class EditedProfile {
public:
    EditedProfile(const std::string& from, const std::string& to) {
        original_ = envText("NIMBREL_TEST_ACCPAC_PROFILE");
        std::string text = fs_.readFile(original_);
        const auto at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        found_ = at != std::string::npos;
        edited_ = dir_.file("accpac-session.ini");
        fs_.writeUsersFile(edited_, text);
        SetEnvironmentVariableA("NIMBREL_TEST_ACCPAC_PROFILE", edited_.c_str());
    }
    ~EditedProfile() {
        SetEnvironmentVariableA("NIMBREL_TEST_ACCPAC_PROFILE", original_.c_str());
        DeleteFileA(edited_.c_str());
    }
    bool found() const { return found_; }

private:
    platform::WindowsFileSystem fs_;
    nimbrel::wintest::TempFolder dir_;
    std::string original_, edited_;
    bool found_ = false;
};

struct Signed {
    platform::WindowsAccpac accpac;
    std::unique_ptr<platform::AccpacSessionManager> manager = accpac.createSessionManager();
    std::unique_ptr<platform::AccpacSession> session = accpac.createSession();
    Signed() {
        manager->setApplicationId("CS");
        signedOn = manager->signOn("", *session) != 0;
    }
    bool signedOn = false;
};

int32_t failureNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::Failure& e) {
        return e.number();
    }
    return 0;
}

TEST(WindowsAccpacCounts, BeyondWhatTheListCanHoldIsOneOverflow) {
    if (!registered()) GTEST_SKIP() << "the ACCPAC test server is not registered";
    {
        EditedProfile p("Count=2\r\n", "Count=2000000000\r\n");  // [Organisations]
        ASSERT_TRUE(p.found());
        Signed s;
        ASSERT_TRUE(s.signedOn);
        auto organisations = s.session->organisations();
        EXPECT_EQ(failureNumber([&] { organisations->count(); }), platform::err::kOverflow);
    }
    {
        EditedProfile p("Count=5\r\n", "Count=2000000000\r\n");  // [ActiveApplications]
        ASSERT_TRUE(p.found());
        Signed s;
        ASSERT_TRUE(s.signedOn);
        auto applications = s.session->openCompanyLink(1, 0)->activeApplications();
        EXPECT_EQ(failureNumber([&] { applications->count(); }), platform::err::kOverflow);
    }
    {
        const std::string most = std::to_string(platform::kMaxAccpacListCount);
        EditedProfile p("Count=2\r\n", "Count=" + most + "\r\n");
        Signed s;
        EXPECT_EQ(s.session->organisations()->count(), platform::kMaxAccpacListCount);
    }
}

}  // namespace
