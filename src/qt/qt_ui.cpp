#include "qt/qt_ui.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "core/app.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "qt/frmMain.h"
#include "qt/frmNotifyIcon.h"
#include "qt/frmSplash.h"
#include "qt/support/modal_qt.h"

// The resource initialiser must be called from the global namespace.
static void initNimbrelResources() {
    Q_INIT_RESOURCE(nimbrel);
    Q_INIT_RESOURCE(pictures);
}

namespace nimbrel {

void ensureGuiResources() {
    static const bool done = (initNimbrelResources(), true);
    (void)done;
}

namespace {

// The buttons of a box, left to right, with the captions and access keys a Windows user knows.
struct ButtonSpec {
    const char* caption;
    int answer;
};

std::vector<ButtonSpec> buttonsOf(Buttons set) {
    switch (set) {
        case Buttons::OKCancel:
            return {{"OK", answer::kOK}, {"Cancel", answer::kCancel}};
        case Buttons::AbortRetryIgnore:
            return {{"&Abort", answer::kAbort}, {"&Retry", answer::kRetry}, {"&Ignore", answer::kIgnore}};
        case Buttons::YesNoCancel:
            return {{"&Yes", answer::kYes}, {"&No", answer::kNo}, {"Cancel", answer::kCancel}};
        case Buttons::YesNo:
            return {{"&Yes", answer::kYes}, {"&No", answer::kNo}};
        case Buttons::RetryCancel:
            return {{"&Retry", answer::kRetry}, {"Cancel", answer::kCancel}};
        case Buttons::OK:
            break;
    }
    return {{"OK", answer::kOK}};
}

QMessageBox::Icon iconOf(Icon icon) {
    switch (icon) {
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

QtUi::QtUi() { ensureGuiResources(); }

QtUi::~QtUi() { releaseWindows(); }

void QtUi::attach(App& app, MainPresenter& presenter) {
    app_ = &app;
    presenter_ = &presenter;
}

void QtUi::releaseWindows() {
    if (busy_) setBusyPointer(false);
    main_.reset();
}

frmMain* QtUi::mainWindow() const { return main_.get(); }

bool QtUi::anyWindowOpen() const {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) return true;
    }
    return false;
}

void QtUi::setStatus(std::string_view text) {
    if (main_) main_->setStatus(q(text));
}
void QtUi::setChangesStatus(std::string_view text) {
    if (main_) main_->setChangesStatus(q(text));
}
void QtUi::setProgress(int value) {
    if (main_) main_->setProgress(value);
}
void QtUi::setProgressVisible(bool visible) {
    if (main_) main_->setProgressVisible(visible);
}
void QtUi::setOutputVisible(bool visible) {
    if (main_) main_->setOutputVisible(visible);
}
void QtUi::setBusyPictureVisible(bool visible) {
    if (main_) main_->setBusyPictureVisible(visible);
}
void QtUi::focusOutput() {
    if (main_) main_->focusOutput();
}

std::string QtUi::title() {
    if (main_) return main_->windowTitle().toStdString();
    return pendingTitle_.text();
}

void QtUi::setTitle(const std::string& title) {
    if (main_) {
        main_->setWindowTitle(q(title));
    } else {
        pendingTitle_.set(title);
    }
}

void QtUi::setTrayToolTip(const std::string& text) {
    if (main_) main_->notifyIcon().setToolTip(q(text));
}

void QtUi::moveOutputCaretToStart() {
    if (main_) main_->moveOutputCaretToStart();
}

void QtUi::setEmailEnabled(bool enabled) {
    if (main_) main_->setEmailEnabled(enabled);
}

void QtUi::pumpEvents() { QCoreApplication::processEvents(); }

int QtUi::messageBox(const MessageBox& box) {
    if (boxHandler_) return boxHandler_(box);
    QMessageBox mb(iconOf(box.icon), q(box.title), q(box.text), QMessageBox::NoButton,
                   QApplication::activeWindow() ? QApplication::activeWindow() : main_.get());
    const std::vector<ButtonSpec> choices = buttonsOf(box.buttons);
    std::vector<QAbstractButton*> buttons;
    // One role for all keeps them in this order whatever the desktop's button layout would do.
    for (const ButtonSpec& s : choices)
        buttons.push_back(mb.addButton(QString(s.caption), QMessageBox::ActionRole));
    const size_t def =
        box.defaultButton >= 1 && size_t(box.defaultButton) <= choices.size() ? box.defaultButton - 1 : 0;
    mb.setDefaultButton(static_cast<QPushButton*>(buttons[def]));
    // Escape answers Cancel where there is one, as the classic boxes do; Abort/Retry/Ignore has no escape.
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].answer == answer::kCancel || (choices.size() == 1)) mb.setEscapeButton(buttons[i]);
    }
    mb.exec();
    for (size_t i = 0; i < choices.size(); ++i) {
        if (mb.clickedButton() == buttons[i]) return choices[i].answer;
    }
    return answer::kNone;
}

void QtUi::setBusyPointer(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void QtUi::saveScreenshot(const std::string& path) {
    QWidget* w = QApplication::activeWindow();
    if (!w) w = main_.get();
    if (!w) platform::raise(platform::err::kInvalidCall, "No window to take a picture of");
    const QPixmap picture = w->grab();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!app_ || picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP"))
        platform::raise(platform::err::kPathNotFound, ScreenshotNotSaved(path));
    // The name is the program's own, in a folder others may write to: never written through a link.
    app_->platform.fs.writeOwnFile(path,
                                   std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void QtUi::beep() { QApplication::beep(); }

void QtUi::showSplashModal() {
    if (!app_) return;
    frmSplash splash(*app_);
    runModal(splash);
}

void QtUi::showMainWindow() {
    if (!app_ || !presenter_) return;
    if (!main_) {
        main_ = std::make_unique<frmMain>(*app_, *presenter_);
        pendingTitle_.giveTo([&](const std::string& title) { main_->setWindowTitle(q(title)); });
    }
    main_->show();
    // Ask for the keyboard: its first activation starts the run, also where no window manager hands it.
    main_->activateWindow();
}

void QtUi::closeMainWindow() {
    if (main_) main_->close();
}

}  // namespace nimbrel
