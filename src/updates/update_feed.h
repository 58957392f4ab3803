#pragma once
// Reading the vendor's update feed: an XML document whose first //updates/update/version element
// names the latest release. The reader is a small interface so the logic stays free of any XML
// library; the desktop front end supplies one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel::updates {

struct FeedReading {
    bool parsed = false;                 // a well-formed document that the reader accepted
    std::optional<std::string> version;  // the version element's text, trimmed; nothing when absent
    std::string error;                   // why it was not parsed
};

// The largest feed accepted: the feed is a small text, and a bigger document never reaches an XML
// library.
inline constexpr size_t kMaxFeedBytes = size_t{1} << 20;
inline constexpr const char* kFeedTooBig = "The update feed is too big.";

class UpdateFeedReader {
public:
    virtual ~UpdateFeedReader() = default;
    // A document over kMaxFeedBytes is refused here; any other is parsed.
    FeedReading read(std::string_view document) const {
        if (document.size() > kMaxFeedBytes) {
            FeedReading refused;
            refused.error = kFeedTooBig;
            return refused;
        }
        return parse(document);
    }

protected:
    virtual FeedReading parse(std::string_view document) const = 0;
};

}  // namespace nimbrel::updates
