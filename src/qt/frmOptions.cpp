#include "qt/frmOptions.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/procedure.h"
#include "core/registry_readers.h"
#include "core/settings.h"
#include "core/text.h"
#include "qt/qt_ui.h"
#include "qt/support/toolbar_qt.h"

namespace nimbrel {

namespace {
QString caption(Setting setting) { return QString::fromUtf8(Describe(setting).caption); }

}  // namespace

int SettingCheckBox::value() const {
    switch (checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        case Qt::Unchecked:
            break;
    }
    return 0;
}

void SettingCheckBox::setValue(int value) {
    if (value == 2) setTristate(true);
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void SettingCheckBox::nextCheckState() {
    setValue(OptionsPresenter::CheckBoxClicked(value()));
    setTristate(false);
}

frmOptions::frmOptions(App& app, QWidget* parent) : QDialog(parent), presenter_(app, *this) {
    ensureGuiResources();
    setObjectName("frmOptions");
    setWindowTitle("Options");
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Toolbar = makeKeyedToolbar(this, OptionsPresenter::kToolbarButtons,
                               [this](const QString& key) { Toolbar_ButtonClick(key); });
    root->addWidget(Toolbar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 12);
    body->setSpacing(10);
    root->addLayout(body, 1);

    fraACCPAC_ = new QGroupBox("ACCPAC", this);
    fraACCPAC_->setObjectName("fraACCPAC");
    auto* first = new QVBoxLayout(fraACCPAC_);
    chkACCPAC = new SettingCheckBox(caption(Setting::DisableACCPAC), fraACCPAC_);
    chkACCPAC->setObjectName("chkACCPAC");
    chkLogTimers = new SettingCheckBox(caption(Setting::LogTimers), fraACCPAC_);
    chkLogTimers->setObjectName("chkLogTimers");
    first->addWidget(chkACCPAC);
    first->addWidget(chkLogTimers);
    body->addWidget(fraACCPAC_);

    fraGeneral_ = new QGroupBox("General", this);
    fraGeneral_->setObjectName("fraGeneral");
    auto* second = new QGridLayout(fraGeneral_);
    chkSplash = new SettingCheckBox(caption(Setting::SplashScreen), fraGeneral_);
    chkSplash->setObjectName("chkSplash");
    chkEmail = new SettingCheckBox(caption(Setting::DisableEmail), fraGeneral_);
    chkEmail->setObjectName("chkEmail");
    chkAutoSend = new SettingCheckBox(caption(Setting::AutoSend), fraGeneral_);
    chkAutoSend->setObjectName("chkAutoSend");
    chkAutoSend->setToolTip(QString::fromUtf8(Describe(Setting::AutoSend).toolTip));
    chkAutoClose = new SettingCheckBox(caption(Setting::AutoClose), fraGeneral_);
    chkAutoClose->setObjectName("chkAutoClose");
    chkAutoClose->setToolTip(QString::fromUtf8(Describe(Setting::AutoClose).toolTip));
    lblEmail = new QLabel(caption(Setting::EmailTo), fraGeneral_);
    lblEmail->setObjectName("lblEmail");
    txtEmail = new QLineEdit(fraGeneral_);
    txtEmail->setObjectName("txtEmail");
    txtEmail->setMinimumWidth(360);
    lblEmail->setBuddy(txtEmail);
    second->addWidget(chkSplash, 0, 0);
    second->addWidget(chkEmail, 0, 1);
    second->addWidget(chkAutoSend, 1, 0);
    second->addWidget(chkAutoClose, 1, 1);
    second->addWidget(lblEmail, 2, 0, 1, 2);
    second->addWidget(txtEmail, 3, 0, 1, 2);
    body->addWidget(fraGeneral_);
    connect(chkEmail, &QCheckBox::stateChanged, this, [this] { chkEmail_Click(); });

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    statusPanel_ = new QLabel("Ready");
    statusPanel_->setObjectName("StatusBarPanel1");
    statusPanel_->setContentsMargins(4, 0, 0, 0);
    StatusBar->addWidget(statusPanel_, 1);
    root->addWidget(StatusBar);

    root->setSizeConstraint(QLayout::SetFixedSize);
    presenter_.Form_Load();
}

SettingCheckBox* frmOptions::box(Setting setting) const {
    switch (setting) {
        case Setting::LogTimers:
            return chkLogTimers;
        case Setting::DisableACCPAC:
            return chkACCPAC;
        case Setting::SplashScreen:
            return chkSplash;
        case Setting::DisableEmail:
            return chkEmail;
        case Setting::AutoSend:
            return chkAutoSend;
        case Setting::AutoClose:
            return chkAutoClose;
        case Setting::EmailTo:
            break;
    }
    return nullptr;
}

void frmOptions::setToolbarImages() { nimbrel::setToolbarImages(Toolbar); }
void frmOptions::setFlag(Setting setting, int value) { box(setting)->setValue(value); }
int frmOptions::flag(Setting setting) { return box(setting)->value(); }
void frmOptions::setEmailTo(const std::string& text) {
    txtEmail->setText(QString::fromStdString(text));
    txtEmail->setCursorPosition(0);
}
std::string frmOptions::emailTo() { return txtEmail->text().toStdString(); }
void frmOptions::enableGeneral() {
    fraGeneral_->setEnabled(true);
    for (QWidget* w : fraGeneral_->findChildren<QWidget*>()) w->setEnabled(true);
}
void frmOptions::setAutoSendEnabled(bool enabled) { chkAutoSend->setEnabled(enabled); }
void frmOptions::closeWindow() { reject(); }

bool frmOptions::event(QEvent* e) {
    const bool handled = QDialog::event(e);
    // Applied on showing too, where no window manager activates the window.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) Form_Activate();
    return handled;
}

void frmOptions::Form_Activate() { chkEmail_Click(); }

void frmOptions::chkEmail_Click() { presenter_.chkEmail_Click(); }

void frmOptions::SaveMe() { presenter_.SaveMe(); }

void frmOptions::Toolbar_ButtonClick(const QString& key) {
    presenter_.Toolbar_ButtonClick(key.toStdString());
}

QString frmOptions::status() const { return statusPanel_->text(); }
void frmOptions::setStatus(const std::string& text) { statusPanel_->setText(QString::fromStdString(text)); }

}  // namespace nimbrel
