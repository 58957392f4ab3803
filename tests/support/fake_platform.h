#pragma once
// A platform for tests: real files and settings (temporary folders), real HTTP, and facts of the
// machine that each test sets.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/file_manager_double.h"
#include "support/host_backend.h"

namespace nimbrel::test {

class FakeClock;

class FakeRegistry : public platform::Registry {
public:
    std::map<std::string, platform::RegistryValue> values;  // by full path, exact text
    std::set<std::string> keys;                             // "HKLM:" or "HKCU:" + subkey
    platform::RegistryValue read(const std::string& fullPath) override;
    bool keyExists(platform::RootKey root, const std::string& subkey) override;
};

class FakeSystemInfo : public platform::SystemInfo {
public:
    std::string computer = "TESTPC";
    std::string domain = "example.test";
    std::map<std::string, std::string> environment;
    std::string login = "tester";
    std::vector<platform::NetworkAdapter> adapters;
    bool adaptersFail = false;
    bool sixtyFourBit = true;
    std::string folder;
    std::string exeName = "nimbrel";
    std::string command;
    std::string stateFolder;

    std::string computerName() override { return computer; }
    std::string domainName() override { return domain; }
    std::optional<std::string> env(const std::string& name) override;
    std::string loginName() override { return login; }
    std::vector<platform::NetworkAdapter> ipAdapters() override;
    bool is64BitOs() override { return sixtyFourBit; }
    std::string programFolder() override { return folder; }
    std::string executableName() override { return exeName; }
    std::string executableDisplayName() override { return exeName; }
    std::string commandLine() override { return command; }
    std::string userStateFolder() override { return stateFolder; }
};

class FakeProcessors : public platform::Processors {
public:
    std::vector<platform::ProcessorInstance> list{{"Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", "6",
                                                   "GenuineIntel", "Intel64 Family 6 Model 158 Stepping 10",
                                                   "3192"}};
    bool fail = false;
    std::vector<platform::ProcessorInstance> instances() override;
};

class FakeMemory : public platform::MemoryStatusSource {
public:
    std::optional<platform::MemorySnapshot> snap = platform::MemorySnapshot{45,
                                                                            8589934592ull,
                                                                            4294967296ull,
                                                                            12884901888ull,
                                                                            6442450944ull,
                                                                            140737488355328ull,
                                                                            140737000000000ull};
    std::optional<platform::MemorySnapshot> snapshot() override { return snap; }
};

// English separators; dates as dd/mm/yyyy hh:mm:ss.
class FakeLocale : public platform::Locale {
public:
    std::string decimal = ".", thousands = ",";
    std::string decimalSeparator() override { return decimal; }
    std::string thousandsSeparator() override { return thousands; }
    std::string formatDateTime(const platform::LocalTime& t) override;
    std::string formatDate(const platform::LocalTime& t) override;
};

class FakeEventLog : public platform::EventLog {
public:
    std::vector<std::string> entries;
    bool fail = false;
    void writeError(const std::string& source, const std::string& text) override;
};

// Office applications by programmatic name; absent ones are missing from the map.
class FakeOffice : public platform::Office {
public:
    std::map<std::string, std::string> versions;
    std::map<std::string, std::string> fileVersions;
    std::optional<std::string> applicationVersion(const std::string& progId) override {
        auto it = versions.find(progId);
        if (it == versions.end()) return std::nullopt;
        return it->second;
    }
    std::string fileVersion(const std::string& path) override {
        auto it = fileVersions.find(path);
        return it == fileVersions.end() ? std::string() : it->second;
    }
};

// An ACCPAC installation whose session answers what the test sets; absent unless `installed`.
struct FakeAccpacValues {
    bool installed = true;  // as the substitute: the session exists, the sign-on fails
    int32_t signOn = 0;
    bool open = true, remote = false;
    std::string user = "ADMIN", companyId = "SAMLTD", companyName = "Sample Company Limited",
                version = "6.5A", programs = "C:\\Sage300\\", shared = "C:\\Sage300\\Data\\",
                server = "SQLSRV01";
    platform::LocalTime date{2026, 12, 24, 0, 0, 0, 0};
    int32_t productSeries = 4, databaseSeries = 2;
    std::vector<platform::AccpacApplication> applications;
    std::vector<platform::AccpacOrganisation> organisations;
    // A failure (platform::Failure 5) when Item(i) of either list is read at these indexes.
    std::set<int32_t> failingApplications, failingOrganisations;
};

class FakeAccpac : public platform::Accpac {
public:
    FakeAccpacValues values;
    std::unique_ptr<platform::AccpacSessionManager> createSessionManager() override;
    std::unique_ptr<platform::AccpacSession> createSession() override;
};

// File system that refuses every write below one folder, as a read-only folder does.
// Asked to show a file in the file manager: recorded, and no program started.
class RefusingFileSystem : public RecordsFileManager<HostFileSystem> {
public:
    std::string refusedFolder;
    bool refused(const std::string& path) const;
    bool makeSureDirectoryPathExists(const std::string& path) override;
    void createFolder(const std::string& path) override;
    void appendText(const std::string& path, std::string_view text) override;
    void writeUsersFile(const std::string& path, std::string_view bytes) override;
    void writeOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly = false) override;
    bool createOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly = false) override;
    void appendOwnText(const std::string& path, std::string_view text) override;
    // Entries looked at one by one (listed with their facts, or asked for them): what a name pass saves.
    size_t entriesLookedAt = 0;
    std::vector<platform::FileInfo> list(const std::string& folder) override {
        auto all = HostFileSystem::list(folder);
        entriesLookedAt += all.size();
        return all;
    }
    std::optional<platform::FileInfo> fileInfo(const std::string& path) override {
        ++entriesLookedAt;
        return HostFileSystem::fileInfo(path);
    }
    // Folders read name by name.
    std::vector<std::string> namePasses;
    void forEachName(const std::string& folder,
                     const std::function<bool(std::string_view name, bool isDirectory)>& take) override {
        namePasses.push_back(folder);
        HostFileSystem::forEachName(folder, take);
    }
    // Looks for stale temporary files, each a pass over the folder.
    size_t sweeps = 0;
    size_t removeStaleTemporaryFiles(const std::string& folder,
                                     const std::function<bool(std::string_view)>& ours,
                                     int64_t maxAgeSeconds) override {
        ++sweeps;
        return HostFileSystem::removeStaleTemporaryFiles(folder, ours, maxAgeSeconds);
    }
    // Bytes read from files, whole or as streams.
    size_t bytesRead = 0;
    std::string readFile(const std::string& path) override;
    std::unique_ptr<platform::InputFile> openForReading(const std::string& path) override;
};

// Settings writes refused where the file system refuses them.
class RefusingProfile : public HostProfile {
public:
    explicit RefusingProfile(const RefusingFileSystem& fs) : fs_(fs) {}

protected:
    bool store(std::string_view section, std::string_view key, std::string_view value,
               const std::string& path) override {
        if (!fs_.refused(path)) return HostProfile::store(section, key, value, path);
        setWriteFailure("Permission denied");
        return false;
    }

private:
    const RefusingFileSystem& fs_;
};

// The system's real SMTP client, whose presence a test can take away. With outlookUnlessNamed it stands for
// the Windows program's choice: a send to no named server goes to "Outlook" (installed or not), which here is
// the same SMTP client at the default address.
class FakeMail : public HostMail {
public:
    using HostMail::HostMail;
    bool installed = true;
    bool outlookUnlessNamed = false;
    int sends = 0;
    bool usesOutlook(const platform::MailServer& server) override {
        return outlookUnlessNamed && !server.named;
    }
    bool available(const platform::MailServer& server) override {
        return installed && HostMail::available(server);
    }
    platform::MailResult send(const platform::MailServer& server, const platform::MailMessage& message,
                              const platform::MailOptions& options) override {
        ++sends;
        return HostMail::send(server, message, options);
    }
};

class FakePlatform {
public:
    explicit FakePlatform(std::string programFolder);
    ~FakePlatform();
    platform::Platform& get() { return platform_; }

    RefusingFileSystem fs;
    RefusingProfile profile{fs};
    FakeRegistry registry;
    FakeSystemInfo system;
    FakeProcessors processors;
    FakeMemory memory;
    // Held apart, so that only the tests that move the clock depend on its interface
    // (support/fake_clock.h).
    std::unique_ptr<FakeClock> ownClock;
    FakeClock& clock;
    FakeLocale locale;
    HostHttp http;
    FakeEventLog eventLog;
    FakeOffice office;
    FakeAccpac accpac;
    // Short deadlines, so a silent server fails a test in seconds.
    FakeMail mail{2000, 3000};

private:
    platform::Platform platform_;
};

// A temporary folder removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool exists(const std::string& path);
std::vector<std::string> listNames(const std::string& folder);

}  // namespace nimbrel::test
