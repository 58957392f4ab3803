#pragma once
// WMI queries on root\cimv2 over COM.
#include <wbemidl.h>

#include <functional>
#include <string>

namespace platform::win {

// Runs a WQL query and hands each row to the callback (the row's properties read with rowText etc.).
// Throws platform::Failure with the HRESULT when the service or the query fails.
void wmiQuery(const wchar_t* wql, const std::function<void(IWbemClassObject& row)>& each);

}  // namespace platform::win
