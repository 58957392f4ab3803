#include "platform/windows/backends.h"
#include "platform/windows/com.h"
#include "platform/windows/wmi.h"

namespace platform {

namespace {
std::string property(IWbemClassObject& row, const wchar_t* name) {
    win::Variant v;
    if (FAILED(row.Get(name, 0, &v.v, nullptr, nullptr))) return {};
    return win::variantText(v.v);
}

std::vector<ProcessorInstance> query() {
    std::vector<ProcessorInstance> out;
    win::wmiQuery(L"SELECT * FROM Win32_Processor", [&](IWbemClassObject& row) {
        ProcessorInstance p;
        p.name = property(row, L"Name");
        p.family = property(row, L"Family");
        p.manufacturer = property(row, L"Manufacturer");
        p.description = property(row, L"Description");
        p.currentClockSpeed = property(row, L"CurrentClockSpeed");
        out.push_back(std::move(p));
    });
    return out;
}
}  // namespace

void WindowsProcessors::prefetch() { instances_.start(query); }

std::vector<ProcessorInstance> WindowsProcessors::instances() {
    if (auto ahead = instances_.take()) return std::move(*ahead);
    return query();
}

}  // namespace platform
