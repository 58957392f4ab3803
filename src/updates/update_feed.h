#pragma once
// Reading the vendor's update feed: an XML document whose first //updates/update/version element
// names the latest release. The reader is a small interface so the logic stays free of any XML
// library; the desktop front end supplies one.
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel::updates {

struct FeedReading {
    bool parsed = false;                 // a well-formed document that the reader accepted
    std::optional<std::string> version;  // the version element's text, trimmed; nothing when absent
    std::string error;                   // why it was not parsed
};

class UpdateFeedReader {
public:
    virtual ~UpdateFeedReader() = default;
    virtual FeedReading read(std::string_view document) const = 0;
};

}  // namespace nimbrel::updates
