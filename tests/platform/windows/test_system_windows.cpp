// Machine facts: WMI processors and adapters (asked directly and ahead), memory, the system's bitness,
// the program's own names.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <optional>

#include "platform/failure.h"
#include "platform/windows/ahead.h"
#include "platform/windows/backends.h"
#include "platform/windows/clock_windows.h"

namespace {

bool isDecimal(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

TEST(WindowsProcessors, WmiGivesNamedRowsWithNumericFields) {
    platform::WindowsProcessors p;
    const auto rows = p.instances();
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        EXPECT_FALSE(row.name.empty());
        EXPECT_FALSE(row.manufacturer.empty());
        EXPECT_TRUE(isDecimal(row.family)) << row.family;
        EXPECT_TRUE(isDecimal(row.currentClockSpeed)) << row.currentClockSpeed;
    }
}

TEST(WindowsSystemInfo, AdaptersAllCarryAnAddress) {
    platform::WindowsSystemInfo s;
    for (const auto& adapter : s.ipAdapters()) {
        ASSERT_FALSE(adapter.ipAddresses.empty()) << adapter.name;
        EXPECT_FALSE(adapter.ipAddresses.front().empty());
    }
}

// The answers worked out ahead on a thread of their own are those asked for directly; each is taken by
// one call, and the next call asks again.
TEST(WindowsProcessors, PrefetchedRowsAreTheRowsAskedForDirectly) {
    platform::WindowsProcessors p;
    const auto direct = p.instances();
    p.prefetch();
    p.prefetch();  // asked twice: one query
    const auto ahead = p.instances();
    const auto again = p.instances();
    for (const auto* rows : {&ahead, &again}) {
        ASSERT_EQ(rows->size(), direct.size());
        for (size_t i = 0; i < direct.size(); ++i) {
            EXPECT_EQ((*rows)[i].name, direct[i].name);
            EXPECT_EQ((*rows)[i].family, direct[i].family);
            EXPECT_EQ((*rows)[i].manufacturer, direct[i].manufacturer);
            EXPECT_EQ((*rows)[i].description, direct[i].description);
        }
    }
}

TEST(WindowsSystemInfo, PrefetchedAdaptersAreTheAdaptersAskedForDirectly) {
    platform::WindowsSystemInfo s;
    const auto direct = s.ipAdapters();
    s.prefetchIpAdapters();
    const auto ahead = s.ipAdapters();
    const auto again = s.ipAdapters();
    for (const auto* adapters : {&ahead, &again}) {
        ASSERT_EQ(adapters->size(), direct.size());
        for (size_t i = 0; i < direct.size(); ++i) {
            EXPECT_EQ((*adapters)[i].name, direct[i].name);
            EXPECT_EQ((*adapters)[i].ipAddresses, direct[i].ipAddresses);
        }
    }
}

TEST(Ahead, TheAnswerComesFromAnotherThreadAndIsTakenOnce) {
    platform::win::Ahead<DWORD> ahead;
    EXPECT_FALSE(ahead.take().has_value());  // nothing started
    ahead.start([] { return GetCurrentThreadId(); });
    const std::optional<DWORD> worker = ahead.take();
    ASSERT_TRUE(worker.has_value());
    EXPECT_NE(*worker, GetCurrentThreadId());
    EXPECT_FALSE(ahead.take().has_value());
}

TEST(Ahead, AFailureReachesTheCallerThatTakesTheAnswer) {
    platform::win::Ahead<int> ahead;
    ahead.start(
        []() -> int { throw platform::Failure(-2147217407, "WMI query failed: SELECT * FROM Nothing"); });
    try {
        (void)ahead.take();
        FAIL() << "the failure was lost";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), -2147217407);
        EXPECT_EQ(f.description(), "WMI query failed: SELECT * FROM Nothing");
    }
    EXPECT_FALSE(ahead.take().has_value());
}

TEST(Ahead, WorkNobodyTookIsWaitedForAtTheEnd) {
    bool done = false;
    {
        platform::win::Ahead<bool> ahead;
        ahead.start([&done] {
            Sleep(50);
            done = true;
            return done;
        });
    }
    EXPECT_TRUE(done);
}

TEST(WindowsMemory, FiguresAreConsistent) {
    platform::WindowsMemory m;
    const auto s = m.snapshot();
    ASSERT_TRUE(s.has_value());
    EXPECT_GT(s->totalPhysical, 0u);
    EXPECT_LE(s->availablePhysical, s->totalPhysical);
    EXPECT_LE(s->memoryLoad, 100u);
    EXPECT_GT(s->totalVirtual, 0u);
    EXPECT_LE(s->availableVirtual, s->totalVirtual);
    EXPECT_GE(s->totalPageFile, s->availablePageFile);
}

TEST(WindowsSystemInfo, SystemIsSixtyFourBitFromEitherBuild) {
    // The 32-bit build learns it from IsWow64Process.
    platform::WindowsSystemInfo s;
    EXPECT_TRUE(s.is64BitOs());
}

TEST(WindowsSystemInfo, ProgramNamesAndFolder) {
    platform::WindowsSystemInfo s;
    EXPECT_EQ(s.executableName(), "nimbrel_windows_tests");
    EXPECT_EQ(s.executableDisplayName(), "nimbrel_windows_tests.exe");
    EXPECT_NE(s.programFolder().find('\\'), std::string::npos);
    EXPECT_NE(s.programFolder().back(), '\\');
    EXPECT_FALSE(s.computerName().empty());
    EXPECT_FALSE(s.loginName().empty());
}

TEST(WindowsSystemInfo, EnvironmentGivesUnsetAsNothingAndTextAsUtf8) {
    platform::WindowsSystemInfo s;
    SetEnvironmentVariableW(L"NIMBREL_TEST_WORD", L"Pr\u00fcfung");
    EXPECT_EQ(s.env("NIMBREL_TEST_UNSET_VARIABLE"), std::nullopt);
    EXPECT_EQ(s.env("NIMBREL_TEST_WORD"), std::optional<std::string>("Pr\xC3\xBC"
                                                                     "fung"));
}

TEST(WindowsSystemInfo, ArgumentsFollowTheProgramName) {
    using S = platform::WindowsSystemInfo;
    EXPECT_EQ(S::argumentsOf(L"\"C:\\Program Files\\Nimbrel\\nimbrel.exe\" noprocessing"), "noprocessing");
    EXPECT_EQ(S::argumentsOf(L"nimbrel.exe  a b"), "a b");
    EXPECT_EQ(S::argumentsOf(L"nimbrel.exe"), "");
}

TEST(WindowsClock, MultimediaTimerAdvancesInMilliseconds) {
    platform::WindowsClock c;
    const uint64_t a = c.counter();
    Sleep(20);
    const uint64_t b = c.counter();
    EXPECT_GE(b - a, 10u);
    EXPECT_LE(c.minimumPeriodMs(), c.maximumPeriodMs());
    const auto now = c.now();
    EXPECT_GE(now.year, 2000);
}

TEST(WindowsEventLog, ErrorEntryIsAccepted) {
    platform::WindowsEventLog log;
    EXPECT_NO_THROW(log.writeError("Nimbrel", "A test entry from the backend tests"));
}

}  // namespace
