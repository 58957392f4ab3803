#include <gtest/gtest.h>

#include "about/about_presenter.h"
#include "core/app_config.h"
#include "support/app_fixture.h"

using namespace nimbrel;

namespace {
struct RecordingAbout : AboutView {
    std::string name, version, description, copyright, opened;
    bool closed = false;
    void setToolbarImages() override {}
    void setProductName(const std::string& t) override { name = t; }
    void setVersion(const std::string& t) override { version = t; }
    void setDescription(const std::string& t) override { description = t; }
    void setCopyright(const std::string& t) override { copyright = t; }
    void closeWindow() override { closed = true; }
    void openWebAddress(const std::string& url) override { opened = url; }
};
}  // namespace

TEST(AboutPresenter, ShowsTheProductFactsAndOpensTheVendorsSite) {
    nimbrel::test::AppFixture f;
    RecordingAbout view;
    AboutPresenter about(f.app, view);
    about.Form_Load();
    EXPECT_EQ(view.name, "Nimbrel");
    EXPECT_EQ(view.version, "Version: " + App::fullVersion());
    EXPECT_EQ(view.description, App::fileDescription());
    EXPECT_EQ(view.copyright, App::copyright());
    EXPECT_EQ(AboutPresenter::WarningText().rfind("Warning: Nimbrel is protected by copyright law", 0), 0u);
    about.Toolbar_ButtonClick("Website");
    EXPECT_EQ(view.opened, f.app.config.vendorUrl);
    EXPECT_FALSE(view.closed);
    about.Toolbar_ButtonClick("Close");
    EXPECT_TRUE(view.closed);
}
