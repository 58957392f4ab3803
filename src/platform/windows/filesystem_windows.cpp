#include <windows.h>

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

// A name in the file's own folder that no other writer picks.
std::string temporaryName(const std::string& path) {
    static LONG counter = 0;
    const LONG n = InterlockedIncrement(&counter);
    return path + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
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

class WindowsPartialFile : public PartialFile {
public:
    explicit WindowsPartialFile(const std::string& path, bool ownerOnly = false)
        : given_(path), h_(INVALID_HANDLE_VALUE) {
        WriteTarget target = resolveWriteTarget(path);
        if (target.replace.empty()) {
            through_ = true;
            temp_ = path;
            h_.reset(target.through);
            return;
        }
        final_ = target.replace;
        temp_ = temporaryName(final_);
        std::optional<OwnerOnlyDescriptor> owner;
        if (ownerOnly) owner.emplace();
        // The rename keeps the temporary file's descriptor: the final name is never readable by others.
        h_.reset(CreateFileW(win::widePath(temp_).c_str(), GENERIC_WRITE | (owner ? WRITE_DAC : 0), 0,
                             owner ? owner->attributes() : nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr));
        if (!h_.valid()) win::raiseWin32(GetLastError(), "Cannot create " + temp_);
        if (owner && !owner->applyTo(h_.get())) {
            const DWORD e = GetLastError();
            h_.close();
            DeleteFileW(win::widePath(temp_).c_str());
            win::raiseWin32(e, "Cannot make " + temp_ + " readable by its owner only");
        }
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

void WindowsFileSystem::writeFileAtomic(const std::string& path, std::string_view bytes) {
    WindowsPartialFile file(path);
    file.write(bytes.data(), bytes.size());
    file.commit();
}

void WindowsFileSystem::writeOwnerOnlyFileAtomic(const std::string& path, std::string_view bytes) {
    WindowsPartialFile file(path, true);
    file.write(bytes.data(), bytes.size());
    file.commit();
}

std::string WindowsFileSystem::readFile(const std::string& path) {
    Handle h(CreateFileW(win::widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) win::raiseWin32(GetLastError(), "Cannot open " + path);
    std::string out;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h.get(), buffer, sizeof buffer, &got, nullptr))
            win::raiseWin32(GetLastError(), "Cannot read " + path);
        if (got == 0) break;
        out.append(buffer, got);
    }
    return out;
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
