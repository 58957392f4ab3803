// The one check every settings write passes before either backend sees it.
#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"

namespace {

struct Case {
    const char* name;
    std::string section, key, value;
    bool accepted;
};

// Records what reaches the backend.
class RecordingProfile : public platform::Profile {
public:
    std::string read(std::string_view, std::string_view, const std::string&) override { return {}; }
    int stores = 0;

protected:
    bool store(std::string_view, std::string_view, std::string_view, const std::string&) override {
        ++stores;
        return true;
    }
};

class ProfileGuard : public testing::TestWithParam<Case> {};

TEST_P(ProfileGuard, RefusesBeforeTheBackend) {
    const Case& c = GetParam();
    RecordingProfile profile;
    EXPECT_EQ(profile.write(c.section, c.key, c.value, "Nimbrel.ini"), c.accepted);
    EXPECT_EQ(profile.stores, c.accepted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileGuard,
                         testing::Values(Case{"Plain", "General", "AutoSend", "1", true},
                                         Case{"EmptyValue", "General", "EmailTo", "", true},
                                         Case{"BlanksInsideNames", "My Section", "My Key", "a b", true},
                                         Case{"EmptySection", "", "AutoSend", "1", false},
                                         Case{"EmptyKey", "General", "", "1", false},
                                         Case{"BlankSection", " \t", "AutoSend", "1", false},
                                         Case{"BlankKey", "General", "  ", "1", false},
                                         Case{"LineFeedInValue", "General", "EmailTo", "x\n[Options]", false},
                                         Case{"CarriageReturnInValue", "General", "EmailTo", "x\r", false},
                                         Case{"LineBreakInSection", "General\n", "EmailTo", "x", false},
                                         Case{"LineBreakInKey", "General", "Email\r\nTo", "x", false}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
