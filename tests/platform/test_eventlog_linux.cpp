#include <gtest/gtest.h>

#include "platform/linux/backends.h"

namespace {

// syslog reports nothing back; the entry must simply go without harm, with or without a log daemon.
TEST(LinuxEventLog, WritesAnErrorEntry) {
    platform::LinuxEventLog log;
    EXPECT_NO_THROW(log.writeError("nimbrel-tests", "Error 53 in modStartup.Main\r\nFile not found: %s %n"));
    EXPECT_NO_THROW(log.writeError("", ""));
}

}  // namespace
