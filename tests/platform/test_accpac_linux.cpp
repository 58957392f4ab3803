#include <gtest/gtest.h>

#include "platform/linux/backends.h"

namespace {

// Until the substitute reads its values from a profile, the sign-on fails and the session holds nothing.
TEST(LinuxAccpac, SignOnFailsAndTheSessionIsEmpty) {
    platform::LinuxAccpac accpac;
    auto manager = accpac.createSessionManager();
    auto session = accpac.createSession();
    ASSERT_TRUE(manager && session);
    manager->setApplicationId("XY");
    manager->setApplicationVersion("65A");
    manager->setProgramName("XY0001");
    manager->setServerName("");
    manager->setAppHandle(0);
    EXPECT_EQ(manager->signOn("", *session), 0);
    EXPECT_FALSE(session->isOpen());
    EXPECT_EQ(session->companyId(), "");
    EXPECT_EQ(session->user(), "");
    EXPECT_EQ(session->productSeries(), 0);
    EXPECT_TRUE(session->organisations().empty());
    auto link = session->openCompanyLink(0, 0);
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->activeApplications().empty());
}

}  // namespace
