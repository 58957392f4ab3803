#pragma once
// Office applications, Crystal Reports and file versions. Off Windows these have no counterpart and
// every probe answers that the product is absent.
#include <optional>
#include <string>

namespace platform {

class Office {
public:
    virtual ~Office() = default;
    // The Version property of the application ("Excel.Application", "Outlook.Application",
    // "Access.Application", "Word.Application"), nothing when it cannot be had. Quits only instances
    // the probe itself started.
    virtual std::optional<std::string> applicationVersion(const std::string& progId) = 0;
    // The four-part file version of a file, empty when it has none or is missing.
    virtual std::string fileVersion(const std::string& path) = 0;
};

}  // namespace platform
