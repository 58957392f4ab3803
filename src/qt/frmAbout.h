#pragma once
// The About window: product name, version, description, copyright, a legal warning and the product
// picture, with Close and Website on its toolbar.
#include <QDialog>

class QLabel;
class QToolBar;

namespace nimbrel {

class App;

class frmAbout : public QDialog {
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
    void Form_Load();

    App& app_;
};

}  // namespace nimbrel
