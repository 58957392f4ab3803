#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/failure.h"
#include "platform/windows/backends.h"
#include "platform/windows/win_text.h"

namespace platform {

namespace {

int64_t unixSeconds(const FILETIME& t) {
    const uint64_t ticks = (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;  // 100 ns since 1601
    return static_cast<int64_t>(ticks / 10'000'000) - 11'644'473'600LL;
}

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (valid()) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }
    void close() {
        if (valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }
    void reset(HANDLE h) {
        close();
        h_ = h;
    }

private:
    HANDLE h_;
};

void writeAll(HANDLE h, const char* data, size_t size, const std::string& path) {
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(h, data, chunk, &written, nullptr))
            win::raiseWin32(GetLastError(), "Cannot write " + path);
        data += written;
        size -= written;
    }
}

// A name in the file's own folder that no other writer picks, of the form temporaryFileFinalName()
// reads back.
std::string temporaryName(const std::string& path) {
    static LONG counter = 0;
    const LONG n = InterlockedIncrement(&counter);
    const size_t cut = path.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    LARGE_INTEGER ticks{};
    QueryPerformanceCounter(&ticks);
    return folder + temporaryFileName(name, GetCurrentProcessId(), static_cast<unsigned>(n),
                                      static_cast<unsigned long>(ticks.QuadPart), ".tmp");
}

// The temporary files of this process, for the console's Ctrl+C, Ctrl+Break and close (the end of a
// console program a user can ask for) to remove: a fixed table, as the handler runs beside the writer.
// A longer name is not registered: the start after the next removes it by its age.
constexpr int kTemporarySlots = 32;
constexpr size_t kTemporaryPathMax = 1024;
struct TemporarySlot {
    volatile LONG state = 0;  // 0 free, 1 being filled, 2 names a file
    wchar_t path[kTemporaryPathMax]{};
};
// Constant-initialised: untouched pages until a slot is used, rather than a write to each at start.
constinit TemporarySlot g_temporaries[kTemporarySlots];

BOOL WINAPI onConsoleEnding(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
        event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        for (auto& slot : g_temporaries)
            if (InterlockedCompareExchange(&slot.state, 2, 2) == 2) DeleteFileW(slot.path);
    }
    return FALSE;  // the default handling (the end of the process) follows
}

class RegisteredTemporary {
public:
    explicit RegisteredTemporary(const std::wstring& path) {
        static const BOOL installed = SetConsoleCtrlHandler(onConsoleEnding, TRUE);
        (void)installed;
        if (path.size() >= kTemporaryPathMax) return;
        for (int i = 0; i < kTemporarySlots; ++i) {
            if (InterlockedCompareExchange(&g_temporaries[i].state, 1, 0) != 0) continue;
            std::copy(path.begin(), path.end(), g_temporaries[i].path);
            g_temporaries[i].path[path.size()] = L'\0';
            InterlockedExchange(&g_temporaries[i].state, 2);
            slot_ = i;
            return;
        }
    }
    ~RegisteredTemporary() {
        if (slot_ >= 0) InterlockedExchange(&g_temporaries[slot_].state, 0);
    }
    RegisteredTemporary(const RegisteredTemporary&) = delete;
    RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;

private:
    int slot_ = -1;
};

// The final path of an open handle, without the "\\?\" prefix; empty when it cannot be had.
std::wstring finalPathOf(HANDLE h) {
    std::wstring out(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h, out.data(), 32768, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= 32768) return {};
    out.resize(n);
    if (out.rfind(L"\\\\?\\UNC\\", 0) == 0)
        out = L"\\" + out.substr(7);
    else if (out.rfind(L"\\\\?\\", 0) == 0)
        out = out.substr(4);
    return out;
}

bool sameNameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the file open on h is the entry path names in its folder, and not a file that a link (a
// reparse point, or a link of the system below, as Wine's) under that name leads to. The folders on
// the way may be links: the folder's own final path is the one compared with.
bool isTheEntryItself(HANDLE h, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return false;
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return false;
    const std::wstring wide = win::widePath(path);
    const size_t cut = wide.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? L"." : wide.substr(0, cut == 0 ? 1 : cut);
    const std::wstring name = cut == std::wstring::npos ? wide : wide.substr(cut + 1);
    Handle dir(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const std::wstring file = finalPathOf(h);
    if (!dir.valid() || file.empty()) return true;  // nothing better to compare with: the flags decided
    std::wstring expected = finalPathOf(dir.get());
    if (expected.empty()) return true;
    if (expected.back() != L'\\') expected += L'\\';
    expected += name;
    return sameNameIgnoringCase(file, expected);
}

// Refuses what h opened under one of the program's own names unless it is that name's own regular file:
// a link (a reparse point, or under Wine a Unix link it followed), a file with other names too, a
// device. done says what the program does: "writes its own files only in", "reads ... only from".
void checkOwnEntry(HANDLE h, const std::string& path, const std::string& what, const char* done) {
    const std::string why = std::string(", and the program ") + done + " their own folder";
    if (GetFileType(h) != FILE_TYPE_DISK) raise(ERROR_INVALID_PARAMETER, what + ": it is not a regular file");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) win::raiseWin32(GetLastError(), what);
    if (!isTheEntryItself(h, path)) raise(ERROR_CANT_ACCESS_FILE, what + ": it is a link" + why);
    if (info.nNumberOfLinks > 1)
        raise(ERROR_CANT_ACCESS_FILE, what + ": the file has other names too (a hard link)" + why);
}

// The rest of the open file h.
std::string readAll(HANDLE h, const std::string& what) {
    std::string out;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) win::raiseWin32(GetLastError(), what);
        if (got == 0) break;
        out.append(buffer, got);
    }
    return out;
}

// Where bytes written to a name a user gave go: a file on disk (or a new name) is replaced through a
// temporary file and a rename, a link's final file rather than the link; a device (NUL, CON) or a pipe
// is written through; a folder is refused.
struct WriteTarget {
    std::string replace;                    // the name to replace; empty when written through
    HANDLE through = INVALID_HANDLE_VALUE;  // open for writing when written through
};

WriteTarget resolveWriteTarget(const std::string& path) {
    const std::wstring wide = win::widePath(path);
    const DWORD a = GetFileAttributesW(wide.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
        raise(ERROR_ACCESS_DENIED, "Cannot write " + path + ": it is a folder");
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {path};  // a new name, or one the replacing will report on
    if (GetFileType(h) != FILE_TYPE_DISK) return {std::string(), h};
    WriteTarget t{path};
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        wchar_t final[32768];
        const DWORD n = GetFinalPathNameByHandleW(h, final, 32768, FILE_NAME_NORMALIZED);
        if (n > 0 && n < 32768) t.replace = win::narrow(std::wstring_view(final, n));
    }
    CloseHandle(h);
    return t;
}

// A security descriptor whose protected DACL allows this process's user alone: nothing is inherited
// from a folder that every user may read.
class OwnerOnlyDescriptor {
public:
    OwnerOnlyDescriptor() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            win::raiseWin32(GetLastError(), "Cannot read this process's user");
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user_.resize(size);
        const BOOL read = GetTokenInformation(token, TokenUser, user_.data(), size, &size);
        const DWORD e = GetLastError();
        CloseHandle(token);
        if (!read) win::raiseWin32(e, "Cannot read this process's user");
        PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        auto* acl = reinterpret_cast<ACL*>(acl_.data());
        if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) ||
            !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
            !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
            !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            win::raiseWin32(GetLastError(), "Cannot make an owner-only security descriptor");
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = &descriptor_;
        attributes_.bInheritHandle = FALSE;
    }
    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }
    // Set again on the open file: not every file system takes the descriptor of the creation.
    bool applyTo(HANDLE file) {
        return SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                       &descriptor_) != 0;
    }

private:
    std::vector<unsigned char> user_, acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

// A file of the program's own name written whole beside it and then renamed over the entry itself
// (replace) or put there only when the name is free; never through a link.
bool writeOwn(const std::string& path, std::string_view bytes, bool replace, bool ownerOnly) {
    const std::string temp = temporaryName(path);
    const std::wstring wideTemp = win::widePath(temp);
    std::optional<OwnerOnlyDescriptor> owner;
    if (ownerOnly) owner.emplace();
    RegisteredTemporary registered(wideTemp);  // before it exists: Ctrl+C may come at any point
    // The rename keeps the temporary file's descriptor: the final name is never readable by others.
    Handle h(CreateFileW(wideTemp.c_str(), GENERIC_WRITE | (owner ? WRITE_DAC : 0), 0,
                         owner ? owner->attributes() : nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.valid()) win::raiseWin32(GetLastError(), "Cannot write " + path);
    if (owner && !owner->applyTo(h.get())) {
        const DWORD e = GetLastError();
        h.close();
        DeleteFileW(wideTemp.c_str());
        win::raiseWin32(e, "Cannot make " + temp + " readable by its owner only");
    }
    try {
        writeAll(h.get(), bytes.data(), bytes.size(), path);
        if (!FlushFileBuffers(h.get())) win::raiseWin32(GetLastError(), "Cannot write " + path);
    } catch (...) {
        h.close();
        DeleteFileW(wideTemp.c_str());
        throw;
    }
    h.close();
    // A rename moves the entry: over a link it replaces the link, and the file the link named stays.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(wideTemp.c_str(), win::widePath(path).c_str(), flags)) return true;
    const DWORD e = GetLastError();
    DeleteFileW(wideTemp.c_str());
    if (!replace && (e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS)) return false;
    win::raiseWin32(e, "Cannot write " + path);
}

class WindowsPartialFile : public PartialFile {
public:
    explicit WindowsPartialFile(const std::string& path) : given_(path), h_(INVALID_HANDLE_VALUE) {
        WriteTarget target = resolveWriteTarget(path);
        if (target.replace.empty()) {
            through_ = true;
            temp_ = path;
            h_.reset(target.through);
            return;
        }
        final_ = target.replace;
        temp_ = temporaryName(final_);
        registered_ = std::make_unique<RegisteredTemporary>(win::widePath(temp_));  // before it exists
        h_.reset(CreateFileW(win::widePath(temp_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h_.valid()) win::raiseWin32(GetLastError(), "Cannot create " + temp_);
    }
    ~WindowsPartialFile() override {
        if (!committed_ && !through_) {
            h_.close();
            DeleteFileW(win::widePath(temp_).c_str());
        }
    }
    void write(const char* data, size_t size) override { writeAll(h_.get(), data, size, temp_); }
    void commit() override {
        if (through_) {
            h_.close();
            committed_ = true;
            return;
        }
        if (!FlushFileBuffers(h_.get())) win::raiseWin32(GetLastError(), "Cannot write " + temp_);
        h_.close();
        if (!MoveFileExW(win::widePath(temp_).c_str(), win::widePath(final_).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            win::raiseWin32(GetLastError(), "Cannot save " + given_);
        committed_ = true;
    }
    const std::string& temporaryPath() const override { return temp_; }

private:
    std::string given_, final_, temp_;
    Handle h_;
    bool through_ = false;
    bool committed_ = false;
    std::unique_ptr<RegisteredTemporary> registered_;  // while temp_ is on disk
};

}  // namespace

std::optional<uint32_t> WindowsFileSystem::attributes(const std::string& path) {
    const DWORD a = GetFileAttributesW(win::widePath(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return static_cast<uint32_t>(a);
}

std::vector<FoundEntry> WindowsFileSystem::find(const std::string& pattern) {
    std::vector<FoundEntry> out;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(win::widePath(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        out.push_back({win::narrow(data.cFileName), static_cast<uint32_t>(data.dwFileAttributes)});
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return out;
}

std::optional<FoundEntry> WindowsFileSystem::findFirst(const std::string& pattern) {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(win::widePath(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(h);
    return FoundEntry{win::narrow(data.cFileName), static_cast<uint32_t>(data.dwFileAttributes)};
}

bool WindowsFileSystem::makeSureDirectoryPathExists(const std::string& path) {
    // Every folder up to the last separator, as the imaging helper of the same name does.
    std::wstring w = win::widen(path);
    for (auto& c : w)
        if (c == L'/') c = L'\\';
    const size_t last = w.rfind(L'\\');
    if (last == std::wstring::npos) return true;
    size_t start = 0;
    if (w.size() > 2 && w[1] == L':')
        start = 3;  // C:\...
    else if (w.rfind(L"\\\\", 0) == 0)
        start = w.find(L'\\', w.find(L'\\', 2) + 1) + 1;  // \\server\share\...
    for (size_t pos = w.find(L'\\', start); pos != std::wstring::npos && pos <= last;
         pos = w.find(L'\\', pos + 1)) {
        const std::wstring folder = w.substr(0, pos);
        if (folder.empty()) continue;
        const DWORD a = GetFileAttributesW(folder.c_str());
        if (a != INVALID_FILE_ATTRIBUTES) {
            if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
            continue;
        }
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

void WindowsFileSystem::createFolder(const std::string& path) {
    const std::wstring w = win::widePath(path);
    if (CreateDirectoryW(w.c_str(), nullptr)) return;
    const DWORD e = GetLastError();
    const DWORD a = GetFileAttributesW(w.c_str());
    if (e == ERROR_ALREADY_EXISTS && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return;
    win::raiseWin32(e, "Cannot create the folder " + path);
}

void WindowsFileSystem::appendText(const std::string& path, std::string_view text) {
    Handle h(CreateFileW(win::widePath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) win::raiseWin32(GetLastError(), "Cannot open " + path);
    writeAll(h.get(), text.data(), text.size(), path);
}

void WindowsFileSystem::writeOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    writeOwn(path, bytes, true, ownerOnly);
}

bool WindowsFileSystem::createOwnFile(const std::string& path, std::string_view bytes, bool ownerOnly) {
    return writeOwn(path, bytes, false, ownerOnly);
}

void WindowsFileSystem::appendOwnText(const std::string& path, std::string_view text) {
    const std::string what = "Cannot write " + path;
    const std::wstring wide = win::widePath(path);
    // A new file first: an exclusive creation never goes through a link, not even a dangling one (which
    // an opening that may create would follow, making its target). Then the entry that is there, the
    // reparse point itself rather than what it leads to, so that it can be refused.
    const DWORD access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    Handle h(CreateFileW(wide.c_str(), access, FILE_SHARE_READ, nullptr, CREATE_NEW, flags, nullptr));
    if (!h.valid()) {
        const DWORD created = GetLastError();
        if (created != ERROR_FILE_EXISTS && created != ERROR_ALREADY_EXISTS) win::raiseWin32(created, what);
        h.reset(CreateFileW(wide.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr));
        if (!h.valid()) {
            const DWORD e = GetLastError();
            if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
                raise(ERROR_CANT_ACCESS_FILE,
                      what + ": it is a link, and the program writes its own files only in their own folder");
            win::raiseWin32(e, what);
        }
    }
    checkOwnEntry(h.get(), path, what, "writes its own files only in");
    writeAll(h.get(), text.data(), text.size(), path);
}

std::string WindowsFileSystem::readOwnFile(const std::string& path) {
    const std::string what = "Cannot read " + path;
    // The entry itself (a reparse point is opened, not followed), so that a link can be refused.
    Handle h(CreateFileW(win::widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr));
    if (!h.valid()) win::raiseWin32(GetLastError(), what);
    checkOwnEntry(h.get(), path, what, "reads its own files only from");
    return readAll(h.get(), what);
}

size_t WindowsFileSystem::removeStaleTemporaryFiles(
    const std::string& folder, const std::function<bool(std::string_view finalName)>& ours,
    int64_t maxAgeSeconds) {
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    FILETIME nowTime;
    GetSystemTimeAsFileTime(&nowTime);
    const int64_t now = unixSeconds(nowTime);
    size_t removed = 0;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(win::widePath(base + ".*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::string name = win::narrow(data.cFileName);
        const auto finalName = temporaryFileFinalName(name);
        if (!finalName || !ours(*finalName)) continue;
        // A link of such a name (a reparse point) is no file of ours: it stays, and is not looked through.
        if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (now - unixSeconds(data.ftLastWriteTime) <= maxAgeSeconds) continue;
        if (DeleteFileW(win::widePath(base + name).c_str())) ++removed;
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return removed;
}

void WindowsFileSystem::writeUsersFile(const std::string& path, std::string_view bytes) {
    WindowsPartialFile file(path);
    file.write(bytes.data(), bytes.size());
    file.commit();
}

std::string WindowsFileSystem::readFile(const std::string& path) {
    Handle h(CreateFileW(win::widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) win::raiseWin32(GetLastError(), "Cannot open " + path);
    return readAll(h.get(), "Cannot read " + path);
}

void WindowsFileSystem::removeFile(const std::string& path) {
    if (!DeleteFileW(win::widePath(path).c_str())) win::raiseWin32(GetLastError(), "Cannot remove " + path);
}

std::vector<FileInfo> WindowsFileSystem::list(const std::string& folder) {
    std::vector<FileInfo> out;
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(win::widePath(base + "*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND) return out;
        win::raiseWin32(e, "Cannot list " + folder);
    }
    do {
        const std::wstring_view name(data.cFileName);
        if (name == L"." || name == L"..") continue;
        FileInfo info;
        info.name = win::narrow(name);
        info.fullPath = base + info.name;
        info.size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        info.createdUnixSeconds = unixSeconds(data.ftCreationTime);
        info.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        out.push_back(std::move(info));
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return out;
}

void WindowsFileSystem::forEachName(
    const std::string& folder, const std::function<bool(std::string_view name, bool isDirectory)>& take) {
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    // The names and attributes come with the find data: one search, no call per entry.
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(win::widePath(base + "*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND) return;
        win::raiseWin32(e, "Cannot list " + folder);
    }
    do {
        const std::wstring_view name(data.cFileName);
        if (name == L"." || name == L"..") continue;
        const std::string narrowName = win::narrow(name);
        if (!take(narrowName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) break;
    } while (FindNextFileW(h, &data));
    FindClose(h);
}

std::optional<FileInfo> WindowsFileSystem::fileInfo(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(win::widePath(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    FileInfo info;
    const size_t cut = path.find_last_of("/\\");
    info.name = cut == std::string::npos ? path : path.substr(cut + 1);
    info.fullPath = path;
    info.size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    info.createdUnixSeconds = unixSeconds(data.ftCreationTime);
    info.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return info;
}

namespace {

class WindowsInputFile : public InputFile {
public:
    WindowsInputFile(HANDLE h, std::string path) : h_(h), path_(std::move(path)) {}
    size_t read(char* buffer, size_t size) override {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD got = 0;
        if (!ReadFile(h_.get(), buffer, chunk, &got, nullptr))
            win::raiseWin32(GetLastError(), "Cannot read " + path_);
        return got;
    }

private:
    Handle h_;
    std::string path_;
};

}  // namespace

std::unique_ptr<InputFile> WindowsFileSystem::openForReading(const std::string& path) {
    HANDLE h = CreateFileW(win::widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) win::raiseWin32(GetLastError(), "Cannot open " + path);
    // A pipe or a device of that name is not a file to read through.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        win::raiseWin32(ERROR_INVALID_PARAMETER, "Cannot read " + path);
    }
    return std::make_unique<WindowsInputFile>(h, path);
}

std::unique_ptr<PartialFile> WindowsFileSystem::createPartialFile(const std::string& path) {
    return std::make_unique<WindowsPartialFile>(path);
}

}  // namespace platform

namespace platform {

std::optional<FolderStamp> WindowsFileSystem::folderStamp(const std::string& folder) {
    Handle h(CreateFileW(win::widePath(folder).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h.valid() || !GetFileInformationByHandle(h.get(), &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    FolderStamp s;
    s.volume = info.dwVolumeSerialNumber;
    s.id = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    const uint64_t written = (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                             info.ftLastWriteTime.dwLowDateTime;  // 100 ns since 1601
    s.modified = s.changed = static_cast<int64_t>(written - 116'444'736'000'000'000ULL) * 100;
    // NTFS and ReFS set a folder's last-write time on every change of its entries, from the system
    // time, which moves by clock ticks (about 16 ms); FAT keeps no such time, a share the server's.
    wchar_t fsName[MAX_PATH + 1] = L"";
    wchar_t root[MAX_PATH + 1] = L"";
    const bool local = GetVolumePathNameW(win::widePath(folder).c_str(), root, MAX_PATH + 1) &&
                       GetDriveTypeW(root) == DRIVE_FIXED;
    if (GetVolumeInformationByHandleW(h.get(), nullptr, 0, nullptr, nullptr, nullptr, fsName, MAX_PATH + 1) &&
        local && (std::wstring_view(fsName) == L"NTFS" || std::wstring_view(fsName) == L"ReFS")) {
        FILETIME nowTime;
        GetSystemTimeAsFileTime(&nowTime);
        const uint64_t now = (uint64_t{nowTime.dwHighDateTime} << 32) | nowTime.dwLowDateTime;
        // More than 12 ms on: a later change's time differs, the system time (which stamps the folder)
        // moving by its ticks, and under Wine by a Linux clock's ticks of up to 10 ms.
        s.settled = now > written + 120'000;
    }
    return s;
}

namespace {

class WindowsFolderLock : public HeldFolderLock {
public:
    explicit WindowsFolderLock(HANDLE h) : h_(h) {}

private:
    Handle h_;  // the lock file, open without sharing and deleted on close
};

}  // namespace

std::unique_ptr<HeldFolderLock> WindowsFileSystem::lockFolder(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += "lock";
    const std::wstring wide = win::widePath(path);
    // An open without sharing is the lock; a link of that name is opened as itself, never followed.
    for (int tries = 0; tries < 1000; ++tries) {
        HANDLE h = CreateFileW(
            wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE) return std::make_unique<WindowsFolderLock>(h);
        if (GetLastError() != ERROR_SHARING_VIOLATION && GetLastError() != ERROR_ACCESS_DENIED) break;
        Sleep(1);
    }
    return nullptr;
}

}  // namespace platform
