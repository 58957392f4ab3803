#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <optional>

#include "platform/linux/backends.h"
#include "platform/linux/locale_detail.h"

namespace lx = platform::lx;

namespace {

const platform::LocalTime kChristmasEve{2026, 12, 24, 1, 44, 17, 0};

bool installed(const char* name) {
    const locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
    if (l) freelocale(l);
    return l != static_cast<locale_t>(0);
}

TEST(LinuxLocale, CAndPosixUseEnglishSeparatorsAndIsoDates) {
    for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
        const auto s = lx::numericSeparators(name);
        EXPECT_EQ(s.decimal, ".") << name;
        EXPECT_EQ(s.thousands, ",") << name;
        const lx::DateFormatter f(name);
        EXPECT_EQ(f.date(kChristmasEve), "2026-12-24") << name;
        EXPECT_EQ(f.dateTime(kChristmasEve), "2026-12-24 01:44:17") << name;
    }
}

TEST(LinuxLocale, ALocaleThatCannotBeLoadedFallsBackToTheDefaults) {
    const auto s = lx::numericSeparators("xx_NOWHERE.UTF-8");
    EXPECT_EQ(s.decimal, ".");
    EXPECT_EQ(s.thousands, ",");
    EXPECT_EQ(lx::DateFormatter("xx_NOWHERE.UTF-8").dateTime(kChristmasEve), "2026-12-24 01:44:17");
}

TEST(LinuxLocale, UnitedStatesEnglish) {
    if (!installed("en_US.UTF-8")) GTEST_SKIP() << "en_US.UTF-8 is not installed";
    const auto s = lx::numericSeparators("en_US.UTF-8");
    EXPECT_EQ(s.decimal, ".");
    EXPECT_EQ(s.thousands, ",");
    const lx::DateFormatter f("en_US.UTF-8");
    EXPECT_EQ(f.date(kChristmasEve), "12/24/2026");
    EXPECT_EQ(f.dateTime(kChristmasEve), "12/24/2026 01:44:17 AM");
}

TEST(LinuxLocale, German) {
    if (!installed("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const auto s = lx::numericSeparators("de_DE.UTF-8");
    EXPECT_EQ(s.decimal, ",");
    EXPECT_EQ(s.thousands, ".");
    EXPECT_EQ(lx::DateFormatter("de_DE.UTF-8").date(kChristmasEve), "24.12.2026");
}

TEST(LinuxLocale, EffectiveNameFollowsTheCLibraryOrder) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"LC_ALL", {}}, {"LC_TIME", {}}, {"LANG", {}}};
    for (auto& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v;
    auto set = [](const char* n, const char* v) { v ? setenv(n, v, 1) : unsetenv(n); };

    set("LC_ALL", nullptr);
    set("LC_TIME", nullptr);
    set("LANG", nullptr);
    EXPECT_EQ(lx::effectiveLocaleName("LC_TIME", ""), "C");
    set("LANG", "en_GB.UTF-8");
    EXPECT_EQ(lx::effectiveLocaleName("LC_TIME", ""), "en_GB.UTF-8");
    set("LC_TIME", "de_DE.UTF-8");
    EXPECT_EQ(lx::effectiveLocaleName("LC_TIME", ""), "de_DE.UTF-8");
    set("LC_ALL", "POSIX");
    EXPECT_EQ(lx::effectiveLocaleName("LC_TIME", ""), "POSIX");
    EXPECT_EQ(lx::effectiveLocaleName("LC_TIME", "fr_FR.UTF-8"), "fr_FR.UTF-8");

    for (auto& s : saved) set(s.name, s.value ? s.value->c_str() : nullptr);
}

TEST(LinuxLocale, BackendUsesTheUsersLocale) {
    platform::LinuxLocale locale;
    const lx::DateFormatter user("");
    EXPECT_EQ(locale.formatDate(kChristmasEve), user.date(kChristmasEve));
    EXPECT_EQ(locale.formatDateTime(kChristmasEve), user.dateTime(kChristmasEve));
    const auto s = lx::numericSeparators("");
    EXPECT_EQ(locale.decimalSeparator(), s.decimal);
    EXPECT_EQ(locale.thousandsSeparator(), s.thousands);
}

}  // namespace
