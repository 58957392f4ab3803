#pragma once
// The Linux backends of the platform services.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/curl/smtp_mail.h"
#include "platform/linux/profile_cache.h"
#include "platform/platform.h"

namespace platform {

// Our INI reader and writer with the Windows profile semantics. The pure text functions are public
// so they can be tested on their own.
class LinuxProfile : public Profile {
public:
    std::string read(std::string_view section, std::string_view key, const std::string& path) override;

protected:
    bool store(std::string_view section, std::string_view key, std::string_view value,
               const std::string& path) override;

public:
    // A settings file's lines as read() takes them (UTF-16 decoded to UTF-8, blank lines left out, at
    // most 64 KiB of each); nothing when the file cannot be read or its lines would take more than
    // 16 MiB (read() then goes through the file itself). valueIn() answers each read() of that text.
    using Text = ProfileText;
    virtual std::optional<Text> load(const std::string& path);
    static std::string valueIn(const Text& text, std::string_view section, std::string_view key);

    // The value of key in section of an INI text (the first section of that name); empty when absent.
    // Not yet cut to 254 characters. read() and write() also take UTF-16 files with a byte-order mark.
    static std::string lookup(std::string_view text, std::string_view section, std::string_view key);
    // The same, telling a key that is absent (nothing) from one with an empty value.
    static std::optional<std::string> find(std::string_view text, std::string_view section,
                                           std::string_view key);
    // The INI text with key=value written into section (replacing the first such key, or adding it at
    // the end of the section, or adding the section at the end). As on Windows, names are taken
    // without their blanks and only the first section of a name counts. Other lines are kept as they
    // are; new lines end in CR LF.
    static std::string update(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view value);
};

class LinuxFileSystem : public FileSystem {
public:
    char separator() const override { return '/'; }
    std::optional<uint32_t> attributes(const std::string& path) override;
    std::vector<FoundEntry> find(const std::string& pattern) override;
    std::optional<FoundEntry> findFirst(const std::string& pattern) override;
    bool makeSureDirectoryPathExists(const std::string& path) override;
    void createFolder(const std::string& path) override;
    void appendText(const std::string& path, std::string_view text) override;
    void writeUsersFile(const std::string& path, std::string_view bytes) override;
    void writeOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly = false) override;
    bool createOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly = false) override;
    void appendOwnText(const std::string& path, std::string_view text) override;
    std::string readOwnFile(const std::string& path) override;
    size_t removeStaleTemporaryFiles(const std::string& folder,
                                     const std::function<bool(std::string_view finalName)>& ours,
                                     int64_t maxAgeSeconds) override;
    std::string readFile(const std::string& path) override;
    void removeFile(const std::string& path) override;
    std::vector<FileInfo> list(const std::string& folder) override;
    void forEachName(const std::string& folder,
                     const std::function<bool(std::string_view name, bool isDirectory)>& take) override;
    std::optional<FileInfo> fileInfo(const std::string& path) override;
    std::unique_ptr<InputFile> openForReading(const std::string& path) override;
    std::unique_ptr<PartialFile> createPartialFile(const std::string& path) override;
    std::optional<FolderStamp> folderStamp(const std::string& folder) override;
    std::unique_ptr<HeldFolderLock> lockFolder(const std::string& folder) override;
    bool showInFileManager(const std::string& path) override;

    // Windows wildcard match (* and ?), without regard to case.
    static bool wildcardMatch(std::string_view pattern, std::string_view name);
};

// Registry facts from their Linux homes: the Windows NT product name from /etc/os-release
// (PRETTY_NAME), the service-pack text as the kernel release; everything else empty.
class LinuxRegistry : public Registry {
public:
    // Root of the files it reads ("/" normally; tests point it at a fixture folder).
    explicit LinuxRegistry(std::string root = "/");
    RegistryValue read(const std::string& fullPath) override;
    bool keyExists(RootKey root, const std::string& subkey) override;

    // PRETTY_NAME (else NAME + VERSION) of an os-release text; empty when neither is there.
    static std::string osProductName(std::string_view osRelease);

private:
    std::string root_;
};

class LinuxSystemInfo : public SystemInfo {
public:
    // args: the command-line arguments after the program path.
    explicit LinuxSystemInfo(std::vector<std::string> args);
    std::string computerName() override;
    std::string domainName() override;
    std::optional<std::string> env(const std::string& name) override;
    std::string loginName() override;
    std::vector<NetworkAdapter> ipAdapters() override;
    bool is64BitOs() override;
    std::string programFolder() override;
    std::string executableName() override;
    std::string executableDisplayName() override;
    std::string commandLine() override;
    std::string userStateFolder() override;

private:
    std::vector<std::string> args_;
    std::string exePath_;
};

class LinuxProcessors : public Processors {
public:
    explicit LinuxProcessors(std::string cpuinfoPath = "/proc/cpuinfo");
    std::vector<ProcessorInstance> instances() override;
    // One instance per physical package of a /proc/cpuinfo text.
    static std::vector<ProcessorInstance> parse(std::string_view cpuinfo);

private:
    std::string path_;
};

class LinuxMemory : public MemoryStatusSource {
public:
    explicit LinuxMemory(std::string procRoot = "/proc");
    std::optional<MemorySnapshot> snapshot() override;
    // The physical and page-file figures of a /proc/meminfo text (the virtual ones are the caller's).
    static std::optional<MemorySnapshot> parseMeminfo(std::string_view meminfo);

private:
    std::string root_;
};

class LinuxLocale : public Locale {
public:
    std::string decimalSeparator() override;
    std::string thousandsSeparator() override;
    std::string formatDateTime(const LocalTime& t) override;
    std::string formatDate(const LocalTime& t) override;
};

class LinuxEventLog : public EventLog {
public:
    void writeError(const std::string& source, const std::string& text) override;
};

class LinuxOffice : public Office {
public:
    std::optional<std::string> applicationVersion(const std::string& progId) override;
    std::string fileVersion(const std::string& path) override;
};

// The ACCPAC substitute: it signs on with the values of accpac-session.ini in the program folder, read
// at the sign-on with our INI reader. Without that file, or with SignOn other than 1, the sign-on fails
// (result 0) and the session holds nothing. Relative ProgramsPath and SharedDataPath values are taken
// from the profile's folder. A malformed value (a Count that is not a number, a missing numbered key, a
// date that does not parse) fails the read that meets it.
class LinuxAccpac : public Accpac {
public:
    LinuxAccpac(FileSystem& fs, SystemInfo& system) : fs_(fs), system_(system) {}
    std::unique_ptr<AccpacSessionManager> createSessionManager() override;
    std::unique_ptr<AccpacSession> createSession() override;

    static constexpr const char* kProfileName = "accpac-session.ini";
    // An ISO date ("2026-12-24"), optionally with a time ("2026-12-24 14:05:00", or "T" between them).
    static std::optional<LocalTime> parseSessionDate(std::string_view text);

private:
    FileSystem& fs_;
    SystemInfo& system_;
};

// HTTP on libcurl, in the calling thread, pumping the caller while it waits; prefetched requests on
// a worker thread.
class CurlHttp : public Http {
public:
    CurlHttp();
    ~CurlHttp() override;
    HttpResponse get(const std::string& url, const HttpOptions& options) override;
    HttpResponse post(const std::string& url, const std::string& body, const HttpOptions& options) override;
    HttpStreamResult stream(const std::string& url, const HttpStreamRequest& request) override;
    // The prefetched requests run together on one worker thread, with a multi handle of their own.
    void prefetch(const std::vector<std::pair<std::string, HttpOptions>>& requests) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Mail by SMTP submission through libcurl (platform/curl/smtp_mail.h), its login from the netrc file.
class CurlMail : public SmtpMail {
public:
    using SmtpMail::SmtpMail;
    // The netrc file that may hold the login; empty (the default): $HOME/.netrc at each send.
    void setNetrcFile(std::string path) { netrcFile_ = std::move(path); }

protected:
    // We read the file ourselves: libcurl would open a FIFO there and wait.
    std::optional<SmtpLogin> storedLogin(const std::string& host, const std::string& user) override;

private:
    std::string netrcFile_;
};

// All Linux backends together.
class LinuxPlatform {
public:
    explicit LinuxPlatform(std::vector<std::string> args);
    ~LinuxPlatform();
    Platform& get() { return platform_; }

    LinuxProfile profile;
    // What the services read the settings through: the file is parsed again only once it changed.
    CachedProfile cachedProfile{profile};
    LinuxRegistry registry;
    LinuxFileSystem fs;
    LinuxSystemInfo system;
    LinuxProcessors processors;
    LinuxMemory memory;
    // Held apart, so that only what measures time depends on the clock's interface.
    std::unique_ptr<Clock> ownClock;
    Clock& clock;
    LinuxLocale locale;
    CurlHttp http;
    LinuxEventLog eventLog;
    LinuxOffice office;
    LinuxAccpac accpac;
    CurlMail mail;

private:
    Platform platform_;
};

}  // namespace platform
