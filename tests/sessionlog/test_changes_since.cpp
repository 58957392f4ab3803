// The count of changes since the last log, as the status bar's panel says it.
#include <gtest/gtest.h>

#include "sessionlog/changes_since.h"

namespace {

TEST(ChangesSinceText, CountsInWords) {
    const std::pair<size_t, const char*> cases[] = {{0, "No changes since the last log"},
                                                    {1, "1 change since the last log"},
                                                    {2, "2 changes since the last log"},
                                                    {1000, "1000 changes since the last log"}};
    for (auto [n, text] : cases) EXPECT_EQ(nimbrel::ChangesSinceText(n), text) << n;
}

}  // namespace
