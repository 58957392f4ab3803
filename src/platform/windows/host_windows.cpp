#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/host.h"
#include "platform/windows/backends.h"
#include "platform/windows/clock_windows.h"
#include "platform/windows/com.h"

namespace platform {

WindowsPlatform::WindowsPlatform()
    : ownClock(std::make_unique<WindowsClock>()), clock(*ownClock), platform_{profile,  registry,   fs,
                                                                              system,   processors, memory,
                                                                              clock,    locale,     http,
                                                                              eventLog, office,     accpac,
                                                                              mail} {}

WindowsPlatform::~WindowsPlatform() = default;

namespace {
class WindowsHost : public HostPlatform {
public:
    Platform& get() override { return backends_.get(); }

private:
    win::ComScope com_;  // COM on the main thread for as long as the ACCPAC objects may live
    WindowsPlatform backends_;
};
}  // namespace

// The arguments come from the system's own wide command line (SystemInfo::commandLine), not from the
// narrow copy main() gets, which loses letters outside the code page.
std::unique_ptr<HostPlatform> makeHostPlatform(std::vector<std::string>) {
    // The texts the program prints already end their lines in CR LF: the C runtime's text mode would
    // make each CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return std::make_unique<WindowsHost>();
}

}  // namespace platform
