#include "qt/frmNotifyIcon.h"

namespace nimbrel {

namespace {
// Cuts to n UTF-16 units without splitting a surrogate pair.
QString cut(const QString& text, int n) {
    if (text.size() <= n) return text;
    if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}
}  // namespace

frmNotifyIcon::frmNotifyIcon(QObject* parent, std::unique_ptr<NotificationArea> area)
    : QObject(parent), area_(area ? std::move(area) : std::make_unique<SystemTrayArea>()) {
    area_->notify = [this](NotificationArea::Notice n) { onNotice(n); };
}

frmNotifyIcon::~frmNotifyIcon() {
    // The icon leaves the tray with the window that holds the control.
    Hide();
    area_->notify = nullptr;
}

void frmNotifyIcon::setIcon(const QIcon& icon) {
    icon_ = icon;
    if (shown_) area_->modify(icon_, tip_);
}

void frmNotifyIcon::setToolTip(const QString& text) {
    tip_ = cut(text, kToolTipLength);
    if (shown_) area_->modify(icon_, tip_);
}

void frmNotifyIcon::Show() {
    area_->add(icon_, tip_);
    shown_ = true;
}

void frmNotifyIcon::Hide() {
    if (!shown_) return;
    area_->remove();
    shown_ = false;
}

bool frmNotifyIcon::BalloonShow(const QString& title, const QString& text, int balloonIcon,
                                const QIcon& userIcon) {
    if (shown_) {
        area_->showBalloon(cut(title, kBalloonTitleLength), cut(text, kBalloonTextLength), balloonIcon,
                           balloonIcon == User ? userIcon : QIcon());
    }
    return true;
}

void frmNotifyIcon::BalloonHide() {
    if (shown_) area_->hideBalloon();
}

void frmNotifyIcon::MinimizeToTray(QWidget* form) {
    remembered_ = form;
    Show();
    if (form) form->hide();
}

void frmNotifyIcon::Restore(bool hideIcon) {
    if (!remembered_) return;
    QWidget* form = remembered_;
    remembered_ = nullptr;
    if (hideIcon) Hide();
    form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    form->show();
    SetForeground(form);
}

void frmNotifyIcon::SetForeground(QWidget* form) {
    if (!form) return;
    form->raise();
    form->activateWindow();
}

void frmNotifyIcon::onNotice(NotificationArea::Notice notice) {
    switch (notice) {
        case NotificationArea::Notice::Activate:
            emit Activate();
            break;
        case NotificationArea::Notice::BalloonClick:
            emit BalloonClick();
            break;
        case NotificationArea::Notice::BalloonDismissed:
            emit BalloonDismissed();
            break;
        case NotificationArea::Notice::Click:
            emit Click();
            break;
        case NotificationArea::Notice::ContextMenu:
            emit ContextMenu();
            break;
    }
}

}  // namespace nimbrel
