#include "platform/host.h"
#include "platform/linux/backends.h"

namespace platform {

namespace {
class LinuxHost : public HostPlatform {
public:
    explicit LinuxHost(std::vector<std::string> args) : backends_(std::move(args)) {}
    Platform& get() override { return backends_.get(); }

private:
    LinuxPlatform backends_;
};
}  // namespace

std::unique_ptr<HostPlatform> makeHostPlatform(std::vector<std::string> args) {
    return std::make_unique<LinuxHost>(std::move(args));
}

}  // namespace platform
