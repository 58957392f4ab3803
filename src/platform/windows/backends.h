#pragma once
// The Windows backends of the platform services.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/curl/smtp_mail.h"
#include "platform/platform.h"
#include "platform/windows/ahead.h"
#include "platform/windows/shell.h"

namespace platform {

// The settings file through the system's own profile functions (the wide ones: the file's path may
// hold any letter; the file's bytes stay in the system's code page, as the profile functions keep them).
class WindowsProfile : public Profile {
public:
    std::string read(std::string_view section, std::string_view key, const std::string& path) override;

protected:
    bool store(std::string_view section, std::string_view key, std::string_view value,
               const std::string& path) override;

public:
};

class WindowsFileSystem : public FileSystem {
public:
    char separator() const override { return '\\'; }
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
};

// Registry values. Machine facts (the Windows NT version key, the hardware and system keys) are read
// in the 64-bit view even from a 32-bit build; the other machine keys (the products') in the 32-bit
// view even from a 64-bit build, where the 32-bit products it looks for keep them.
class WindowsRegistry : public Registry {
public:
    RegistryValue read(const std::string& fullPath) override;
    bool keyExists(RootKey root, const std::string& subkey) override;
};

class WindowsSystemInfo : public SystemInfo {
public:
    std::string computerName() override;
    std::string domainName() override;
    std::optional<std::string> env(const std::string& name) override;
    std::string loginName() override;
    // WMI Win32_NetworkAdapterConfiguration WHERE IPEnabled = True; an adapter without addresses (a
    // null IPAddress) is left out.
    std::vector<NetworkAdapter> ipAdapters() override;
    // The query on a thread of its own, for the next ipAdapters().
    void prefetchIpAdapters() override;
    bool is64BitOs() override;
    std::string programFolder() override;
    std::string executableName() override;
    std::string executableDisplayName() override;
    std::string commandLine() override;
    std::string userStateFolder() override;

    // The command line after the program's own name, as the system keeps it (quotes as typed).
    static std::string argumentsOf(std::wstring_view commandLine);

private:
    win::Ahead<std::vector<NetworkAdapter>> adapters_;
};

// WMI Win32_Processor.
class WindowsProcessors : public Processors {
public:
    // The query on a thread of its own, for the next instances().
    void prefetch() override;
    std::vector<ProcessorInstance> instances() override;

private:
    win::Ahead<std::vector<ProcessorInstance>> instances_;
};

class WindowsMemory : public MemoryStatusSource {
public:
    std::optional<MemorySnapshot> snapshot() override;
};

class WindowsLocale : public Locale {
public:
    std::string decimalSeparator() override;
    std::string thousandsSeparator() override;
    std::string formatDateTime(const LocalTime& t) override;
    std::string formatDate(const LocalTime& t) override;
};

// ReportEvent under the program's source name.
class WindowsEventLog : public EventLog {
public:
    void writeError(const std::string& source, const std::string& text) override;
};

// Office by ProgID over COM, file versions from the version resource.
class WindowsOffice : public Office {
public:
    std::optional<std::string> applicationVersion(const std::string& progId) override;
    std::string fileVersion(const std::string& path) override;
};

// ACCPAC's own COM classes, late-bound through IDispatch by the operation names.
class WindowsAccpac : public Accpac {
public:
    std::unique_ptr<AccpacSessionManager> createSessionManager() override;
    std::unique_ptr<AccpacSession> createSession() override;

    static constexpr const wchar_t* kSessionManagerClass = L"{BB37D786-4CA2-4FA0-A8C4-E85BC2523EA9}";
    static constexpr const wchar_t* kSessionClass = L"{B3B13604-A675-11D2-9B95-00104B71EB3F}";
    static constexpr const wchar_t* kCompanyLinkClass = L"{DFF32BD4-AA35-11D2-9B9C-00104B71EB3F}";
};

// HTTP through WinINet, with the deadlines of the Linux client. A transfer runs on a worker thread
// while the calling thread pumps and watches the clock; at the deadline its handles are closed, which
// ends it.
class WinInetHttp : public Http {
public:
    WinInetHttp();
    ~WinInetHttp() override;
    HttpResponse get(const std::string& url, const HttpOptions& options) override;
    HttpResponse post(const std::string& url, const std::string& body, const HttpOptions& options) override;
    HttpStreamResult stream(const std::string& url, const HttpStreamRequest& request) override;
    // Each prefetched GET runs on a thread of its own.
    void prefetch(const std::vector<std::pair<std::string, HttpOptions>>& requests) override;

private:
    struct Prefetched;
    std::vector<std::unique_ptr<Prefetched>> prefetched_;
};

// Mail through Outlook automation: a MailItem with the recipient, subject, body and attachments, sent.
class OutlookMail : public Mail {
public:
    bool usesOutlook(const MailServer&) override { return true; }
    bool available(const MailServer& server) override;
    MailResult send(const MailServer& server, const MailMessage& message,
                    const MailOptions& options) override;
};

// Mail by SMTP submission through libcurl over Schannel (platform/curl/smtp_mail.h), its login from the
// Credential Manager: a generic credential named after the server's host.
class CredentialSmtpMail : public SmtpMail {
public:
    using SmtpMail::SmtpMail;

protected:
    std::optional<SmtpLogin> storedLogin(const std::string& host, const std::string& user) override;
};

// The workstation's mail: SMTP when the settings name a server, else Outlook.
class WindowsMail : public Mail {
public:
    bool usesOutlook(const MailServer& server) override;
    bool available(const MailServer& server) override;
    MailResult send(const MailServer& server, const MailMessage& message,
                    const MailOptions& options) override;
    OutlookMail outlook;
    CredentialSmtpMail smtp;
};

// All Windows backends together.
class WindowsPlatform {
public:
    WindowsPlatform();
    ~WindowsPlatform();
    Platform& get() { return platform_; }

    WindowsProfile profile;
    WindowsRegistry registry;
    WindowsFileSystem fs;
    WindowsSystemInfo system;
    WindowsProcessors processors;
    WindowsMemory memory;
    // Held apart, so that only what measures time depends on the clock's interface.
    std::unique_ptr<Clock> ownClock;
    Clock& clock;
    WindowsLocale locale;
    WinInetHttp http;
    WindowsEventLog eventLog;
    WindowsOffice office;
    WindowsAccpac accpac;
    WindowsMail mail;

private:
    Platform platform_;
};

}  // namespace platform
