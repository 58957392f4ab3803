#include "core/pending_title.h"

#include "core/product.h"

namespace nimbrel {

std::string PendingTitle::text() const { return title_ ? *title_ : Product::productName(); }

}  // namespace nimbrel
