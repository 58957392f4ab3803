#pragma once
// Facts of the machine, the process and the user.
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct NetworkAdapter {
    std::string name;
    std::vector<std::string> ipAddresses;  // IPv4 first address first
};

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // The computer's name; empty when it cannot be had.
    virtual std::string computerName() = 0;
    // The computer's domain (Windows domain or workgroup; on Linux the NIS or DNS domain); empty
    // when none. Never fails.
    virtual std::string domainName() = 0;
    // An environment variable; nothing when unset.
    virtual std::optional<std::string> env(const std::string& name) = 0;
    // The signed-in user's name where the environment does not say it; empty when unknown.
    virtual std::string loginName() = 0;
    // The IP-enabled adapters in the platform's order: up, not loopback, with at least one address.
    // Throws platform::Failure when the query itself fails.
    virtual std::vector<NetworkAdapter> ipAdapters() = 0;
    // Says that ipAdapters() will be asked for soon: a platform whose answer is slow may start finding
    // it now, and the next ipAdapters() takes that answer (or its failure).
    virtual void prefetchIpAdapters() {}
    // True on a 64-bit operating system.
    virtual bool is64BitOs() = 0;

    // The running executable: folder (no trailing separator, except at a root), and the name as the
    // report shows it ("nimbrel" on Linux, "nimbrel.exe" on Windows).
    virtual std::string programFolder() = 0;
    virtual std::string executableName() = 0;  // without extension
    virtual std::string executableDisplayName() = 0;
    // The command line after the program path, as typed (on Linux the arguments joined by one space).
    virtual std::string commandLine() = 0;
    // A folder of the user's own for state the program writes when its own folder refuses it.
    virtual std::string userStateFolder() = 0;
};

}  // namespace platform
