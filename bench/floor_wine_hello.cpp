// The floor nimbrel-report.exe is measured against under Wine: a static Windows program that starts
// user32 (as the report does, for its message boxes and the screenshot) and writes a file beside itself
// with a flush to disk, and nothing else. Built with mingw-w64:
//   x86_64-w64-mingw32-g++ -O2 -static -o floor_wine_hello.exe floor_wine_hello.cpp -luser32
#include <windows.h>

#include <cstring>

int main() {
    // One user32 call that needs its window station, as a program with windows has.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    char* slash = std::strrchr(path, '\\');
    if (!slash) return 1;
    std::strcpy(slash + 1, "floor-hello.log");
    const HANDLE f =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    char text[64];
    const int len = wsprintfA(text, "hello, screen %d pixels wide\r\n", width);
    DWORD written = 0;
    const BOOL ok = WriteFile(f, text, static_cast<DWORD>(len), &written, nullptr) && FlushFileBuffers(f);
    CloseHandle(f);
    return ok ? 0 : 1;
}
