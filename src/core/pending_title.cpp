#include "core/pending_title.h"

#include "core/app.h"

namespace nimbrel {

std::string PendingTitle::text() const { return title_ ? *title_ : App::productName(); }

}  // namespace nimbrel
