#pragma once
// The update feed read with Qt's XML stream reader. Nothing outside the document is fetched: a
// document type declaration (and with it every entity of its own) is refused, and so is a document
// over the size cap.
#include "updates/update_feed.h"

namespace nimbrel {

class QtUpdateFeedReader : public updates::UpdateFeedReader {
public:
    static constexpr size_t kMaxBytes = 1 << 20;
    updates::FeedReading read(std::string_view document) const override;
};

}  // namespace nimbrel
