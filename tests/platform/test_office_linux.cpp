#include <gtest/gtest.h>

#include "platform/linux/backends.h"

namespace {

TEST(LinuxOffice, EveryProductIsAbsent) {
    platform::LinuxOffice office;
    for (const char* id :
         {"Excel.Application", "Outlook.Application", "Access.Application", "Word.Application"})
        EXPECT_EQ(office.applicationVersion(id), std::nullopt) << id;
    EXPECT_EQ(office.fileVersion("/usr/bin/true"), "");
}

}  // namespace
