#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/linux/backends.h"
#include "platform/linux/cpuinfo_parse.h"
#include "platform/linux/file_io.h"
#include "platform/linux/os_bits.h"
#include "platform/linux/text_util.h"

namespace platform {

namespace {

struct Field {
    std::string_view key, value;
};
using Block = std::vector<Field>;

std::vector<Block> splitBlocks(std::string_view text) {
    std::vector<Block> blocks;
    Block current;
    lx::forEachLine(text, [&](std::string_view line) {
        if (lx::trim(line).empty()) {
            if (!current.empty()) blocks.push_back(std::move(current));
            current.clear();
            return;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return;
        current.push_back({lx::trim(line.substr(0, colon)), lx::trim(line.substr(colon + 1))});
    });
    if (!current.empty()) blocks.push_back(std::move(current));
    return blocks;
}

const std::string_view* find(const Block& block, std::string_view key) {
    for (const auto& f : block)
        if (f.key == key) return &f.value;
    return nullptr;
}

// The fields of one processor; those it lacks come from the blocks shared by all processors (older
// ARM kernels print the CPU identification once, after the per-processor blocks).
struct View {
    const Block& own;
    const Block& shared;
    std::string_view get(std::string_view key) const {
        if (auto v = find(own, key)) return *v;
        if (auto v = find(shared, key)) return *v;
        return {};
    }
};

std::optional<unsigned long> number(std::string_view text, int base = 10) {
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    unsigned long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return v;
}

// A clock figure such as "3273.714" or "3425.000000MHz" in whole MHz; from_chars ignores the locale.
std::string wholeMegahertz(std::string_view text) {
    double mhz = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mhz);
    if (ec != std::errc() || end == text.data() || !(mhz > 0)) return {};
    return std::to_string(std::llround(mhz));
}

struct Named {
    unsigned code;
    const char* name;
};

// MIDR implementer codes.
constexpr Named kImplementers[] = {
    {0x41, "ARM"},    {0x42, "Broadcom"}, {0x43, "Cavium"},    {0x46, "Fujitsu"}, {0x48, "HiSilicon"},
    {0x4e, "NVIDIA"}, {0x50, "APM"},      {0x51, "Qualcomm"},  {0x53, "Samsung"}, {0x56, "Marvell"},
    {0x61, "Apple"},  {0x69, "Intel"},    {0x6d, "Microsoft"}, {0x70, "Phytium"}, {0xc0, "Ampere"},
};

struct Part {
    unsigned implementer, part;
    const char* name;
};

// The cores people meet in boards, phones, laptops and servers.
constexpr Part kParts[] = {
    {0x41, 0xb76, "ARM1176"},     {0x41, 0xc05, "Cortex-A5"},     {0x41, 0xc07, "Cortex-A7"},
    {0x41, 0xc08, "Cortex-A8"},   {0x41, 0xc09, "Cortex-A9"},     {0x41, 0xc0d, "Cortex-A12"},
    {0x41, 0xc0e, "Cortex-A17"},  {0x41, 0xc0f, "Cortex-A15"},    {0x41, 0xd01, "Cortex-A32"},
    {0x41, 0xd03, "Cortex-A53"},  {0x41, 0xd04, "Cortex-A35"},    {0x41, 0xd05, "Cortex-A55"},
    {0x41, 0xd07, "Cortex-A57"},  {0x41, 0xd08, "Cortex-A72"},    {0x41, 0xd09, "Cortex-A73"},
    {0x41, 0xd0a, "Cortex-A75"},  {0x41, 0xd0b, "Cortex-A76"},    {0x41, 0xd0c, "Neoverse-N1"},
    {0x41, 0xd0d, "Cortex-A77"},  {0x41, 0xd40, "Neoverse-V1"},   {0x41, 0xd41, "Cortex-A78"},
    {0x41, 0xd44, "Cortex-X1"},   {0x41, 0xd46, "Cortex-A510"},   {0x41, 0xd47, "Cortex-A710"},
    {0x41, 0xd48, "Cortex-X2"},   {0x41, 0xd49, "Neoverse-N2"},   {0x41, 0xd4d, "Cortex-A715"},
    {0x41, 0xd4e, "Cortex-X3"},   {0x41, 0xd4f, "Neoverse-V2"},   {0x41, 0xd80, "Cortex-A520"},
    {0x41, 0xd81, "Cortex-A720"}, {0x41, 0xd82, "Cortex-X4"},     {0x41, 0xd84, "Neoverse-V3"},
    {0x41, 0xd8e, "Neoverse-N3"}, {0x43, 0x0a1, "ThunderX 88XX"}, {0x43, 0x0af, "ThunderX2 99xx"},
    {0x46, 0x001, "A64FX"},       {0x48, 0xd01, "TaiShan v110"},  {0x4e, 0x004, "Carmel"},
    {0x51, 0x001, "Oryon"},       {0xc0, 0xac3, "AmpereOne"},
};

const char* implementerName(unsigned code) {
    for (const auto& i : kImplementers)
        if (i.code == code) return i.name;
    return nullptr;
}

const char* partName(unsigned implementer, unsigned part) {
    for (const auto& p : kParts)
        if (p.implementer == implementer && p.part == part) return p.name;
    return nullptr;
}

ProcessorInstance describeX86(const View& cpu, bool os64) {
    ProcessorInstance p;
    p.name = std::string(cpu.get("model name"));
    p.family = std::string(cpu.get("cpu family"));
    p.manufacturer = std::string(cpu.get("vendor_id"));
    const char* kind = "x86";
    if (os64) {
        if (p.manufacturer == "GenuineIntel")
            kind = "Intel64";
        else if (p.manufacturer == "AuthenticAMD" || p.manufacturer == "HygonGenuine")
            kind = "AMD64";
        else
            kind = "x64";
    }
    if (!p.family.empty())
        p.description = std::string(kind) + " Family " + p.family + " Model " +
                        std::string(cpu.get("model")) + " Stepping " + std::string(cpu.get("stepping"));
    p.currentClockSpeed = wholeMegahertz(cpu.get("cpu MHz"));
    return p;
}

ProcessorInstance describeArm(const View& cpu, bool os64) {
    ProcessorInstance p;
    const std::string_view implementerText = cpu.get("CPU implementer");
    const std::string_view partText = cpu.get("CPU part");
    const auto implementer = number(implementerText, 16);
    const auto part = number(partText, 16);
    const char* maker = implementer ? implementerName(*implementer) : nullptr;
    const char* core = implementer && part ? partName(*implementer, *part) : nullptr;
    p.manufacturer = maker ? maker : std::string(implementerText);

    // Who made the core and which core it is says most; the kernel's own "model name" (32-bit only)
    // names just the architecture, as in "ARMv7 Processor rev 3 (v7l)".
    if (core)
        p.name = p.manufacturer + " " + core;
    else if (!cpu.get("model name").empty())
        p.name = std::string(cpu.get("model name"));
    else if (!cpu.get("Processor").empty())
        p.name = std::string(cpu.get("Processor"));
    else if (!partText.empty())
        p.name = p.manufacturer + " CPU part " + std::string(partText);

    const std::string_view archText = cpu.get("CPU architecture");
    std::optional<unsigned long> arch = number(archText);
    if (!arch && lx::iequals(archText, "AArch64")) arch = 8;  // as early arm64 kernels wrote it
    if (arch) {
        p.family = std::to_string(*arch);
        char model[16] = "";
        if (part) std::snprintf(model, sizeof model, "%03lX", *part);
        // Only ARMv8 and later run 64-bit systems.
        const bool sixtyFour = os64 && *arch >= 8;
        p.description = "ARMv" + p.family + " (" + (sixtyFour ? "64" : "32") + "-bit) Family " + p.family +
                        " Model " + model + " Revision " + std::string(cpu.get("CPU revision"));
    }
    return p;
}

ProcessorInstance describeOther(const View& cpu) {
    ProcessorInstance p;
    for (const char* key : {"model name", "cpu model", "cpu", "uarch"}) {
        if (!cpu.get(key).empty()) {
            p.name = std::string(cpu.get(key));
            break;
        }
    }
    p.manufacturer = std::string(cpu.get("vendor_id"));
    p.currentClockSpeed = wholeMegahertz(!cpu.get("cpu MHz").empty() ? cpu.get("cpu MHz") : cpu.get("clock"));
    return p;
}

constexpr const char* kProcCpuinfo = "/proc/cpuinfo";

// The first processor's block of the file (up to and with its blank line), read by itself: the kernel
// formats /proc/cpuinfo a block per processor as it is read, so the rest is never made. Nothing when
// the file cannot be read or has no blank line.
std::optional<std::string> firstBlock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[4096];
    std::optional<std::string> block;
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
        text.append(buf, static_cast<size_t>(n));
        const size_t end = text.find("\n\n");
        if (end != std::string::npos) {
            text.resize(end + 2);
            block = std::move(text);
            break;
        }
        if (text.size() > (1u << 20)) break;
    }
    ::close(fd);
    return block;
}

std::string trimmedFile(const char* path) {
    const auto text = lx::readWholeFile(path);
    return text ? std::string(lx::trim(*text)) : std::string();
}

// Whether every online processor is in the package of cpu0, as the kernel's topology says.
bool allOnlineInOnePackage() {
    const std::string online = trimmedFile("/sys/devices/system/cpu/online");
    std::string package = trimmedFile("/sys/devices/system/cpu/cpu0/topology/package_cpus_list");
    if (package.empty()) package = trimmedFile("/sys/devices/system/cpu/cpu0/topology/core_siblings_list");
    return !online.empty() && online == package;
}

// The text to parse for the instances: the first block alone where it says everything (an x86
// machine of one package, whose processors all print the same identification), else the whole file.
std::optional<std::string> cpuinfoText(const std::string& path) {
    if (path == kProcCpuinfo) {
        if (auto block = firstBlock(path)) {
            const auto blocks = splitBlocks(*block);
            if (blocks.size() == 1 && find(blocks[0], "processor") && find(blocks[0], "vendor_id") &&
                find(blocks[0], "cpu family") && (!find(blocks[0], "physical id") || allOnlineInOnePackage()))
                return block;
        }
    }
    return lx::readWholeFile(path);
}

}  // namespace

namespace lx {

std::vector<CpuPackage> parseCpuPackages(std::string_view cpuinfo, bool os64) {
    const std::vector<Block> blocks = splitBlocks(cpuinfo);
    Block shared;
    std::vector<const Block*> processors;
    for (const auto& b : blocks) {
        if (find(b, "processor"))
            processors.push_back(&b);
        else
            shared.insert(shared.end(), b.begin(), b.end());
    }

    // One package per "physical id", in the order they first appear; processors without one (ARM,
    // many virtual machines) form a single package, which is what a user of such a machine sees as
    // its one processor.
    std::vector<std::pair<std::string_view, const Block*>> packages;
    for (const Block* b : processors) {
        const std::string_view* id = find(*b, "physical id");
        const std::string_view key = id ? *id : std::string_view();
        bool known = false;
        for (const auto& pkg : packages) known = known || pkg.first == key;
        if (!known) packages.emplace_back(key, b);
    }

    std::vector<CpuPackage> result;
    for (const auto& [id, first] : packages) {
        const View cpu{*first, shared};
        CpuPackage pkg;
        if (!cpu.get("vendor_id").empty() && !cpu.get("cpu family").empty()) {
            pkg.info = describeX86(cpu, os64);
        } else if (!cpu.get("CPU implementer").empty()) {
            pkg.info = describeArm(cpu, os64);
            pkg.arm = true;
        } else {
            pkg.info = describeOther(cpu);
        }
        result.push_back(std::move(pkg));
    }
    return result;
}

}  // namespace lx

LinuxProcessors::LinuxProcessors(std::string cpuinfoPath) : path_(std::move(cpuinfoPath)) {}

std::vector<ProcessorInstance> LinuxProcessors::parse(std::string_view cpuinfo) {
    std::vector<ProcessorInstance> list;
    for (auto& pkg : lx::parseCpuPackages(cpuinfo, sizeof(void*) == 8)) list.push_back(std::move(pkg.info));
    return list;
}

std::vector<ProcessorInstance> LinuxProcessors::instances() {
    const auto text = cpuinfoText(path_);
    if (!text) raiseErrno(errno, "Cannot read " + path_);
    std::vector<ProcessorInstance> list;
    for (auto& pkg : lx::parseCpuPackages(*text, lx::kernelIs64Bit())) {
        if (pkg.arm && pkg.info.currentClockSpeed.empty()) {
            // ARM kernels leave the clock out of /proc/cpuinfo; cpufreq has it in kHz where it runs.
            if (auto khz = lx::readWholeFile("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq")) {
                if (auto v = number(lx::trim(*khz)))
                    pkg.info.currentClockSpeed = std::to_string((*v + 500) / 1000);
            }
        }
        list.push_back(std::move(pkg.info));
    }
    return list;
}

}  // namespace platform
