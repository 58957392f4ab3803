#pragma once
// The Options window: the seven settings of the settings file, loaded when it opens and written back
// on Save.
#include <QCheckBox>
#include <QDialog>

#include "startup/options_presenter.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolBar;

namespace nimbrel {

class App;

// A check box that shows the stored values 0, 1 and 2 (greyed); a click only checks or unchecks it.
class SettingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    // 0 unchecked, 1 checked, 2 greyed.
    int value() const;
    void setValue(int value);

protected:
    void nextCheckState() override;
};

class frmOptions : public QDialog, private OptionsView {
    Q_OBJECT
public:
    explicit frmOptions(App& app, QWidget* parent = nullptr);

    SettingCheckBox* chkACCPAC = nullptr;
    SettingCheckBox* chkLogTimers = nullptr;
    SettingCheckBox* chkSplash = nullptr;
    SettingCheckBox* chkEmail = nullptr;
    SettingCheckBox* chkAutoSend = nullptr;
    SettingCheckBox* chkAutoClose = nullptr;
    QLabel* lblEmail = nullptr;
    QLineEdit* txtEmail = nullptr;
    QToolBar* Toolbar = nullptr;
    QStatusBar* StatusBar = nullptr;

    QString status() const;
    void Toolbar_ButtonClick(const QString& key);
    void SaveMe();

protected:
    bool event(QEvent* e) override;

private:
    SettingCheckBox* box(Setting setting) const;
    void Form_Activate();
    void chkEmail_Click();

    // OptionsView
    void setToolbarImages() override;
    void setFlag(Setting setting, int value) override;
    int flag(Setting setting) override;
    void setEmailTo(const std::string& text) override;
    std::string emailTo() override;
    void enableGeneral() override;
    void setAutoSendEnabled(bool enabled) override;
    void setStatus(const std::string& text) override;
    void closeWindow() override;

    OptionsPresenter presenter_;
    QGroupBox* fraACCPAC_ = nullptr;
    QGroupBox* fraGeneral_ = nullptr;
    QLabel* statusPanel_ = nullptr;
};

}  // namespace nimbrel
