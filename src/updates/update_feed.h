#pragma once
// Reading the vendor's update feed: an XML document whose first //updates/update/version element
// names the latest release. The reader is a small interface so the logic stays free of any XML
// library; the desktop front end supplies one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether an element of this name, inside the open elements named from the root down, is on the path
// //updates/update/version. An element in a namespace is named "" here, so it never matches.
inline bool isFeedVersionElement(const std::vector<std::string>& open, std::string_view name) {
    const size_t depth = open.size();
    return name == "version" && depth >= 2 && open[depth - 1] == "update" && open[depth - 2] == "updates";
}

// The version element's whole text (UTF-8) without the XML white space around it.
inline std::string feedVersionText(std::string_view text) {
    constexpr std::string_view space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

// Reads the first element of the path isFeedVersionElement() names, and its text with feedVersionText().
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
