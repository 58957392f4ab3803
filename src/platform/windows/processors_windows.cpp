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
}  // namespace

std::vector<ProcessorInstance> WindowsProcessors::instances() {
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

}  // namespace platform
