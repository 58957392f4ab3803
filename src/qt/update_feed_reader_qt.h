#pragma once
// The update feed read with Qt's XML stream reader. Nothing outside the document is fetched: a
// document type declaration (and with it every entity of its own) is refused.
#include "updates/update_feed.h"

namespace nimbrel {

class QtUpdateFeedReader : public updates::UpdateFeedReader {
public:
protected:
    updates::FeedReading parse(std::string_view document) const override;
};

}  // namespace nimbrel
