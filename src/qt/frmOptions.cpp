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

#include "core/app.h"
#include "core/procedure.h"
#include "core/registry_readers.h"
#include "core/settings.h"
#include "core/text.h"
#include "qt/qt_ui.h"
#include "qt/support/toolbar_qt.h"

namespace nimbrel {

namespace {
// The classic run-time error for a value a control cannot take.
constexpr int32_t kInvalidPropertyValue = 380;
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
    if (value < 0 || value > 2) platform::raise(kInvalidPropertyValue, "Invalid property value");
    if (value == 2) setTristate(true);
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void SettingCheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    setTristate(false);
}

frmOptions::frmOptions(App& app, QWidget* parent) : QDialog(parent), app_(app) {
    ensureGuiResources();
    setObjectName("frmOptions");
    setWindowTitle("Options");
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Toolbar =
        makeKeyedToolbar(this, {"Save", "Close"}, [this](const QString& key) { Toolbar_ButtonClick(key); });
    root->addWidget(Toolbar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 12);
    body->setSpacing(10);
    root->addLayout(body, 1);

    fraACCPAC_ = new QGroupBox("ACCPAC", this);
    fraACCPAC_->setObjectName("fraACCPAC");
    auto* first = new QVBoxLayout(fraACCPAC_);
    chkACCPAC = new SettingCheckBox("Disable &ACCPAC checks?", fraACCPAC_);
    chkACCPAC->setObjectName("chkACCPAC");
    chkLogTimers = new SettingCheckBox("&Log Timers?", fraACCPAC_);
    chkLogTimers->setObjectName("chkLogTimers");
    first->addWidget(chkACCPAC);
    first->addWidget(chkLogTimers);
    body->addWidget(fraACCPAC_);

    fraGeneral_ = new QGroupBox("General", this);
    fraGeneral_->setObjectName("fraGeneral");
    auto* second = new QGridLayout(fraGeneral_);
    chkSplash = new SettingCheckBox("Show &Splash Screen?", fraGeneral_);
    chkSplash->setObjectName("chkSplash");
    chkEmail = new SettingCheckBox("Disable &Email?", fraGeneral_);
    chkEmail->setObjectName("chkEmail");
    chkAutoSend = new SettingCheckBox("Au&toSend?", fraGeneral_);
    chkAutoSend->setObjectName("chkAutoSend");
    chkAutoSend->setToolTip("Automatically send the output logs when the analysis completes");
    chkAutoClose = new SettingCheckBox("Auto&Close?", fraGeneral_);
    chkAutoClose->setObjectName("chkAutoClose");
    chkAutoClose->setToolTip("Automatically close the utility when analysis completes");
    lblEmail = new QLabel("S&upport Email:", fraGeneral_);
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
    Form_Load();
}

void frmOptions::Form_Load() {
    Procedure proc{app_, "frmOptions.Form_Load"};
    proc.run([&](Step& step) {
        step([&] { setToolbarImages(Toolbar); });
        const std::string& path = app_.facts.settingsPath;
        const struct {
            SettingCheckBox* box;
            const char* section;
            const char* key;
        } boxes[] = {{chkACCPAC, "Options", "DisableACCPAC"}, {chkLogTimers, "Options", "LogTimers"},
                     {chkSplash, "General", "SplashScreen"},  {chkEmail, "General", "DisableEmail"},
                     {chkAutoSend, "General", "AutoSend"},    {chkAutoClose, "General", "AutoClose"}};
        for (const auto& b : boxes) {
            step([&] { b.box->setValue(ToWholeNumber(modINI::INIRead(app_, b.section, b.key, path))); });
        }
        step([&] {
            txtEmail->setText(QString::fromStdString(modINI::INIRead(app_, "General", "EmailTo", path)));
            txtEmail->setCursorPosition(0);
        });
        step([&] {
            fraGeneral_->setEnabled(true);
            for (QWidget* w : fraGeneral_->findChildren<QWidget*>()) w->setEnabled(true);
        });
    });
}

bool frmOptions::event(QEvent* e) {
    const bool handled = QDialog::event(e);
    // Applied on showing too, where no window manager activates the window.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) Form_Activate();
    return handled;
}

void frmOptions::Form_Activate() { chkEmail_Click(); }

void frmOptions::chkEmail_Click() {
    // With e-mail disabled there is nothing to send automatically; the value is kept.
    chkAutoSend->setEnabled(chkEmail->checkState() != Qt::Checked);
}

void frmOptions::SaveMe() {
    Procedure proc{app_, "frmOptions.SaveMe"};
    proc.run([&](Step& step) {
        const std::string& path = app_.facts.settingsPath;
        bool allWritten = true;
        auto write = [&](const char* section, const char* key, const std::string& value) {
            step([&] {
                if (!modINI::INIWrite(app_, section, key, value, path)) {
                    allWritten = false;
                    platform::raise(platform::err::kPermissionDenied,
                                    "The setting " + std::string(key) + " could not be written to " + path);
                }
            });
        };
        write("Options", "DisableACCPAC", std::to_string(chkACCPAC->value()));
        write("Options", "LogTimers", std::to_string(chkLogTimers->value()));
        write("General", "SplashScreen", std::to_string(chkSplash->value()));
        write("General", "DisableEmail", std::to_string(chkEmail->value()));
        write("General", "EmailTo", txtEmail->text().toStdString());
        write("General", "AutoSend", std::to_string(chkAutoSend->value()));
        write("General", "AutoClose", std::to_string(chkAutoClose->value()));
        // Only a complete save is reported as one.
        if (allWritten) setStatus("Options saved!");
    });
}

void frmOptions::Toolbar_ButtonClick(const QString& key) {
    Procedure proc{app_, "frmOptions.Toolbar_ButtonClick"};
    proc.run([&](Step& step) {
        step([&] {
            if (key == "Save") {
                SaveMe();
            } else if (key == "Close") {
                reject();
            }
        });
    });
}

QString frmOptions::status() const { return statusPanel_->text(); }
void frmOptions::setStatus(const QString& text) { statusPanel_->setText(text); }

}  // namespace nimbrel
