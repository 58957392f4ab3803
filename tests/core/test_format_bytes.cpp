#include <gtest/gtest.h>

#include "core/memory_status.h"
#include "support/fake_platform.h"

using nimbrel::CMemoryStatus;
using nimbrel::MemoryType;

TEST(FormatBytes, EnglishLocale) {
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1023, "1,023 bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {10238, "10.0 KB"},
        {102400, "100 KB"},
        {8589934592ull, "8.00 GB"},
        {1ull << 40, "1.00 TB"},
        {10230, "9.99 KB"},
        {10239, "10.0 KB"},  // 9.9990 rounds to 10.00, kept
                             // to four characters
        {1048575, "1024 KB"},
        {5ull << 40, "5.00 TB"},
    };
    for (const auto& c : cases) EXPECT_EQ(CMemoryStatus::FormatBytes(c.bytes, ".", ","), c.text) << c.bytes;
}

TEST(FormatBytes, UsesTheLocaleSeparators) {
    EXPECT_EQ(CMemoryStatus::FormatBytes(1536, ",", "."), "1,50 KB");
    EXPECT_EQ(CMemoryStatus::FormatBytes(1000, ",", "."), "1.000 bytes");
    nimbrel::test::FakeMemory source;
    nimbrel::test::FakeLocale locale;
    locale.decimal = ",";
    CMemoryStatus status(source, locale);
    EXPECT_EQ(status.FormatBytes(8589934592ull), "8,00 GB");
}

TEST(MemoryStatus, FiguresByKindAndFailedSnapshot) {
    nimbrel::test::FakeMemory source;
    nimbrel::test::FakeLocale locale;
    CMemoryStatus status(source, locale);
    EXPECT_EQ(status.Total(MemoryType::Physical), 8589934592ull);
    EXPECT_EQ(status.Available(MemoryType::PageFile), 6442450944ull);
    EXPECT_EQ(status.Total(MemoryType::Virtual), 140737488355328ull);
    EXPECT_FALSE(status.Total(static_cast<MemoryType>(3)).has_value());
    EXPECT_EQ(status.Load(), 45u);
    source.snap.reset();
    EXPECT_FALSE(status.Refresh());
    EXPECT_EQ(status.Total(MemoryType::Physical), 0u);
    EXPECT_EQ(status.Load(), 0u);
}
