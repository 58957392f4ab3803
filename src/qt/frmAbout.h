#pragma once
// The About window: product name, version, description, copyright, a legal warning and the product
// picture, with Close and Website on its toolbar.
#include <QDialog>

#include "about/about_presenter.h"

class QLabel;
class QToolBar;

namespace nimbrel {

class App;

class frmAbout : public QDialog, private AboutView {
    Q_OBJECT
public:
    explicit frmAbout(App& app, QWidget* parent = nullptr);

    QToolBar* Toolbar = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDesc = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* imgPicture = nullptr;

    void Toolbar_ButtonClick(const QString& key);
    // The legal notice shown under the details.
    static QString warningText();

private:
    // AboutView
    void setToolbarImages() override;
    void setProductName(const std::string& text) override;
    void setVersion(const std::string& text) override;
    void setDescription(const std::string& text) override;
    void setCopyright(const std::string& text) override;
    void closeWindow() override;
    void openWebAddress(const std::string& url) override;

    AboutPresenter presenter_;
};

}  // namespace nimbrel
