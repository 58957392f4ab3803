#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "platform/linux/backends.h"
#include "platform/linux/sysinfo_detail.h"
#include "support/case_names.h"

using platform::LinuxSystemInfo;

namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void set(const std::string& name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

struct ResolverCase {
    const char* conf;
    const char* domain;
};

class LinuxResolverDomain : public ::testing::TestWithParam<ResolverCase> {};

TEST_P(LinuxResolverDomain, DomainLineOrFirstSearchEntry) {
    EXPECT_EQ(platform::lx::resolverDomain(GetParam().conf), GetParam().domain) << GetParam().conf;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxResolverDomain,
    ::testing::Values(ResolverCase{"nameserver 10.0.0.1\ndomain corp.example\n", "corp.example"},
                      ResolverCase{"search lab.example corp.example\nnameserver 10.0.0.1\n", "lab.example"},
                      ResolverCase{"domain old.example\nsearch new.example other.example\n", "new.example"},
                      ResolverCase{"search a.example\ndomain b.example\n", "b.example"},
                      ResolverCase{"# domain no.example\n; search no.example\nnameserver 1.1.1.1\n", ""},
                      ResolverCase{"search\tdot.example.\n", "dot.example"}, ResolverCase{"domain\n", ""},
                      ResolverCase{"", ""}),
    nimbrel::test::CaseNames([](const ResolverCase& c) {
        return std::string(c.conf) + " gives " + (*c.domain ? c.domain : "nothing");
    }));

struct NamesCase {
    const char* nis;
    const char* host;
    const char* domain;
};

class LinuxDomainFromNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(LinuxDomainFromNames, NisDomainElseHostNameSuffix) {
    const auto& c = GetParam();
    EXPECT_EQ(platform::lx::domainFromNames(c.nis, c.host), c.domain) << c.nis << " / " << c.host;
}

INSTANTIATE_TEST_SUITE_P(Cases, LinuxDomainFromNames,
                         ::testing::Values(NamesCase{"ACCOUNTS", "pc1.corp.example", "ACCOUNTS"},
                                           NamesCase{"(none)", "pc1.corp.example", "corp.example"},
                                           NamesCase{"", "pc1.lab", "lab"}, NamesCase{"(none)", "pc1", ""},
                                           NamesCase{"(none)", "pc1.", ""}),
                         nimbrel::test::CaseNames([](const NamesCase& c) {
                             return std::string("NIS ") + c.nis + " host " + c.host;
                         }));

TEST(LinuxSystemInfo, ComputerNameIsTheHostNameUpToItsFirstDot) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string full = host;
    EXPECT_EQ(LinuxSystemInfo({}).computerName(), full.substr(0, full.find('.')));
}

TEST(LinuxSystemInfo, EnvironmentVariables) {
    EnvGuard env;
    env.set("NIMBREL_TEST_VALUE", "a b");
    env.set("NIMBREL_TEST_EMPTY", "");
    env.set("NIMBREL_TEST_UNSET", nullptr);
    LinuxSystemInfo info({});
    EXPECT_EQ(info.env("NIMBREL_TEST_VALUE"), "a b");
    EXPECT_EQ(info.env("NIMBREL_TEST_EMPTY"), "");
    EXPECT_EQ(info.env("NIMBREL_TEST_UNSET"), std::nullopt);
}

TEST(LinuxSystemInfo, LoginNameFromUserThenLognameThenThePasswordFile) {
    EnvGuard env;
    LinuxSystemInfo info({});
    env.set("USER", "alice");
    env.set("LOGNAME", "bob");
    EXPECT_EQ(info.loginName(), "alice");
    env.set("USER", "");
    EXPECT_EQ(info.loginName(), "bob");
    env.set("LOGNAME", nullptr);
    const struct passwd* pw = getpwuid(geteuid());
    EXPECT_EQ(info.loginName(), pw ? pw->pw_name : "");
}

TEST(LinuxSystemInfo, AdaptersAreUpNotLoopbackAndHoldIpv4Addresses) {
    const auto adapters = LinuxSystemInfo({}).ipAdapters();
    std::set<std::string> names;
    for (const auto& a : adapters) {
        EXPECT_NE(a.name, "lo");
        EXPECT_TRUE(names.insert(a.name).second) << "listed twice: " << a.name;
        ASSERT_FALSE(a.ipAddresses.empty()) << a.name;
        for (const auto& ip : a.ipAddresses) {
            struct in_addr parsed;
            EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;
            EXPECT_NE(ip.rfind("127.", 0), 0u) << ip;
        }
    }
}

TEST(LinuxSystemInfo, RunningProgramFolderAndNames) {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    LinuxSystemInfo info({});
    EXPECT_EQ(info.programFolder(), exe.parent_path().string());
    EXPECT_EQ(info.executableDisplayName(), exe.filename().string());
    EXPECT_EQ(info.executableName(), exe.filename().string());  // no ".exe" to take off here
}

TEST(LinuxSystemInfo, CommandLineIsTheArgumentsJoinedBySingleSpaces) {
    EXPECT_EQ(LinuxSystemInfo({}).commandLine(), "");
    EXPECT_EQ(LinuxSystemInfo({"noprocessing"}).commandLine(), "noprocessing");
    EXPECT_EQ(LinuxSystemInfo({"noprocessing", "", "x"}).commandLine(), "noprocessing  x");
}

TEST(LinuxSystemInfo, UserStateFolder) {
    EnvGuard env;
    LinuxSystemInfo info({});
    env.set("XDG_STATE_HOME", "/srv/state/");
    env.set("HOME", "/home/alice");
    EXPECT_EQ(info.userStateFolder(), "/srv/state/Nimbrel");
    env.set("XDG_STATE_HOME", "relative/state");  // not absolute: to be ignored
    EXPECT_EQ(info.userStateFolder(), "/home/alice/.local/state/Nimbrel");
    env.set("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(info.userStateFolder(), "/home/alice/.local/state/Nimbrel");
    env.set("HOME", nullptr);
    const struct passwd* pw = getpwuid(geteuid());
    const std::string home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "";
    const std::string expected = home.empty() ? "/tmp/Nimbrel-" + std::to_string(geteuid())
                                              : (home == "/" ? "" : home) + "/.local/state/Nimbrel";
    EXPECT_EQ(info.userStateFolder(), expected);
}

TEST(LinuxSystemInfo, SixtyFourBitBuildRunsOnASixtyFourBitSystem) {
    if (sizeof(void*) != 8) GTEST_SKIP() << "a 32-bit build";
    EXPECT_TRUE(LinuxSystemInfo({}).is64BitOs());
}

}  // namespace
