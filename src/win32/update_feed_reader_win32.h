#pragma once
// The update feed read with the system's XmlLite: the first //updates/update/version element's text,
// and a document that is not well-formed, or has a document type declaration, refused.
#include <string_view>

#include "updates/update_feed.h"

namespace nimbrel::win32 {

class Win32UpdateFeedReader : public updates::UpdateFeedReader {
public:
protected:
    updates::FeedReading parse(std::string_view document) const override;
};

}  // namespace nimbrel::win32
