#include "support/fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/fake_clock.h"

namespace nimbrel::test {

platform::RegistryValue FakeRegistry::read(const std::string& fullPath) {
    auto it = values.find(fullPath);
    return it == values.end() ? platform::RegistryValue{} : it->second;
}

bool FakeRegistry::keyExists(platform::RootKey root, const std::string& subkey) {
    return keys.count((root == platform::RootKey::LocalMachine ? "HKLM:" : "HKCU:") + subkey) > 0;
}

std::optional<std::string> FakeSystemInfo::env(const std::string& name) {
    auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
}

std::vector<platform::NetworkAdapter> FakeSystemInfo::ipAdapters() {
    if (adaptersFail) throw platform::Failure(19, "No such device");
    return adapters;
}

std::vector<platform::ProcessorInstance> FakeProcessors::instances() {
    if (fail) throw platform::Failure(2, "No such file or directory: /proc/cpuinfo");
    return list;
}

std::string FakeLocale::formatDate(const platform::LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", t.day, t.month, t.year);
    return buf;
}

std::string FakeLocale::formatDateTime(const platform::LocalTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    return buf;
}

void FakeEventLog::writeError(const std::string& source, const std::string& text) {
    if (fail) throw platform::Failure(5, "Input/output error: event log");
    entries.push_back(source + ": " + text);
}

bool RefusingFileSystem::refused(const std::string& path) const {
    return !refusedFolder.empty() && path.rfind(refusedFolder, 0) == 0;
}

bool RefusingFileSystem::makeSureDirectoryPathExists(const std::string& path) {
    if (refused(path)) {
        // Folders that already exist are fine; creating one is refused.
        auto cut = path.rfind('/');
        std::string folder = cut == std::string::npos ? path : path.substr(0, cut);
        return std::filesystem::is_directory(folder);
    }
    return HostFileSystem::makeSureDirectoryPathExists(path);
}

void RefusingFileSystem::createFolder(const std::string& path) {
    if (refused(path)) platform::raiseErrno(13, "Cannot create the folder " + path);
    HostFileSystem::createFolder(path);
}

void RefusingFileSystem::appendText(const std::string& path, std::string_view text) {
    if (refused(path)) platform::raiseErrno(13, "Cannot write " + path);
    HostFileSystem::appendText(path, text);
}

void RefusingFileSystem::writeUsersFile(const std::string& path, std::string_view bytes) {
    if (refused(path)) platform::raiseErrno(13, "Cannot write " + path);
    HostFileSystem::writeUsersFile(path, bytes);
}

void RefusingFileSystem::writeOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    if (refused(path)) platform::raiseErrno(13, "Cannot write " + path);
    HostFileSystem::writeOwnFile(path, bytes, ownerOnly);
}

bool RefusingFileSystem::createOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    if (refused(path)) platform::raiseErrno(13, "Cannot write " + path);
    return HostFileSystem::createOwnFile(path, bytes, ownerOnly);
}

void RefusingFileSystem::appendOwnText(const std::string& path, std::string_view text) {
    if (refused(path)) platform::raiseErrno(13, "Cannot write " + path);
    HostFileSystem::appendOwnText(path, text);
}

namespace {
// Count and Item over a list the test set, read when asked.
template <class Base, class Item>
struct FakeList : Base {
    const std::vector<Item>& items;
    const std::set<int32_t>& failing;
    FakeList(const std::vector<Item>& i, const std::set<int32_t>& f) : items(i), failing(f) {}
    int32_t count() override { return static_cast<int32_t>(items.size()); }
    Item item(int32_t index) override {
        if (failing.count(index) || index < 0 || index >= count())
            throw platform::Failure(5, "Invalid procedure call or argument");
        return items[static_cast<size_t>(index)];
    }
};

struct FakeCompanyLink : platform::AccpacCompanyLink {
    const FakeAccpacValues& v;
    explicit FakeCompanyLink(const FakeAccpacValues& values) : v(values) {}
    std::unique_ptr<platform::AccpacApplications> activeApplications() override {
        return std::make_unique<FakeList<platform::AccpacApplications, platform::AccpacApplication>>(
            v.applications, v.failingApplications);
    }
};

struct FakeSession : platform::AccpacSession {
    const FakeAccpacValues& v;
    explicit FakeSession(const FakeAccpacValues& values) : v(values) {}
    std::unique_ptr<platform::AccpacCompanyLink> openCompanyLink(int32_t, int32_t) override {
        return std::make_unique<FakeCompanyLink>(v);
    }
    std::unique_ptr<platform::AccpacOrganisations> organisations() override {
        return std::make_unique<FakeList<platform::AccpacOrganisations, platform::AccpacOrganisation>>(
            v.organisations, v.failingOrganisations);
    }
    bool isOpen() override { return v.open; }
    std::string user() override { return v.user; }
    std::string companyId() override { return v.signOn ? v.companyId : std::string(); }
    std::string companyName() override { return v.companyName; }
    std::string version() override { return v.version; }
    std::string programsPath() override { return v.programs; }
    std::string sharedDataPath() override { return v.shared; }
    std::string serverName() override { return v.server; }
    platform::LocalTime sessionDate() override { return v.date; }
    bool remoteConnection() override { return v.remote; }
    int32_t productSeries() override { return v.productSeries; }
    int32_t databaseSeries() override { return v.databaseSeries; }
};

struct FakeManager : platform::AccpacSessionManager {
    const FakeAccpacValues& v;
    explicit FakeManager(const FakeAccpacValues& values) : v(values) {}
    void setApplicationId(const std::string&) override {}
    void setApplicationVersion(const std::string&) override {}
    void setProgramName(const std::string&) override {}
    void setServerName(const std::string&) override {}
    void setAppHandle(int32_t) override {}
    int32_t signOn(const std::string&, platform::AccpacSession&) override { return v.signOn; }
};

void requireInstalled(const FakeAccpacValues& v) {
    if (!v.installed) throw platform::Failure(429, "ActiveX component can't create object");
}
}  // namespace

std::unique_ptr<platform::AccpacSessionManager> FakeAccpac::createSessionManager() {
    requireInstalled(values);
    return std::make_unique<FakeManager>(values);
}

std::unique_ptr<platform::AccpacSession> FakeAccpac::createSession() {
    requireInstalled(values);
    return std::make_unique<FakeSession>(values);
}

FakePlatform::FakePlatform(std::string programFolder)
    : ownClock(std::make_unique<FakeClock>()), clock(*ownClock), platform_{profile,  registry,   fs,
                                                                           system,   processors, memory,
                                                                           clock,    locale,     http,
                                                                           eventLog, office,     accpac,
                                                                           mail} {
    system.folder = programFolder;
    system.stateFolder = programFolder + "/.state";
    system.environment["USERDOMAIN"] = "EXAMPLE";
    system.environment["USERNAME"] = "tester";
#ifndef _WIN32
    // The mail client's logins come from the test's own folder, never from the user's home.
    mail.setNetrcFile(programFolder + "/.netrc");
#endif
}

FakePlatform::~FakePlatform() = default;

TempDir::TempDir() {
    // A new folder of a random name, made by this test alone (creation fails when the name is taken).
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "nimbrel-test-%08x%08x", random(), random());
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
        std::error_code ec;
        if (std::filesystem::create_directory(folder, ec)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
            path_ = folder.generic_string();
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make everything writable again so a test that locked a folder still cleans up.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> listNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string RefusingFileSystem::readFile(const std::string& path) {
    std::string bytes = HostFileSystem::readFile(path);
    bytesRead += bytes.size();
    return bytes;
}

std::unique_ptr<platform::InputFile> RefusingFileSystem::openForReading(const std::string& path) {
    struct Counted : platform::InputFile {
        std::unique_ptr<platform::InputFile> in;
        size_t* count = nullptr;
        size_t read(char* buffer, size_t size) override {
            const size_t n = in->read(buffer, size);
            *count += n;
            return n;
        }
    };
    auto c = std::make_unique<Counted>();
    c->in = HostFileSystem::openForReading(path);
    c->count = &bytesRead;
    return c;
}

}  // namespace nimbrel::test
