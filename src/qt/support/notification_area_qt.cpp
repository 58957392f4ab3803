#include "qt/support/notification_area_qt.h"

namespace nimbrel {

namespace {
QSystemTrayIcon::MessageIcon messageIcon(int n) {
    switch (n) {
        case 1:
            return QSystemTrayIcon::Information;
        case 2:
            return QSystemTrayIcon::Warning;
        case 3:
            return QSystemTrayIcon::Critical;
        default:
            return QSystemTrayIcon::NoIcon;
    }
}
}  // namespace

SystemTrayArea::SystemTrayArea(int balloonTimeoutMs) : timeoutMs_(balloonTimeoutMs) {
    balloonTimer_.setSingleShot(true);
    QObject::connect(&tray_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
        switch (why) {
            case QSystemTrayIcon::DoubleClick:
                raise(Notice::Activate);
                break;
            case QSystemTrayIcon::Trigger:
                raise(Notice::Click);
                break;
            case QSystemTrayIcon::Context:
                raise(Notice::ContextMenu);
                break;
            default:
                break;  // middle click and unknown reasons raise nothing
        }
    });
    QObject::connect(&tray_, &QSystemTrayIcon::messageClicked, [this] {
        balloonTimer_.stop();
        raise(Notice::BalloonClick);
    });
    QObject::connect(&balloonTimer_, &QTimer::timeout, [this] { raise(Notice::BalloonDismissed); });
}

bool SystemTrayArea::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void SystemTrayArea::add(const QIcon& icon, const QString& tip) {
    modify(icon, tip);
    // Without a tray the icon stays hidden and the program works on.
    if (available()) tray_.show();
}

void SystemTrayArea::modify(const QIcon& icon, const QString& tip) {
    tray_.setIcon(icon);
    tray_.setToolTip(tip);
}

void SystemTrayArea::remove() {
    balloonTimer_.stop();
    tray_.hide();
}

void SystemTrayArea::showBalloon(const QString& title, const QString& text, int balloonIcon,
                                 const QIcon& userIcon) {
    if (available()) {
        if (balloonIcon == 4) {
            tray_.showMessage(title, text, userIcon, timeoutMs_);
        } else {
            tray_.showMessage(title, text, messageIcon(balloonIcon), timeoutMs_);
        }
    }
    balloonTimer_.start(timeoutMs_);
}

void SystemTrayArea::hideBalloon() { balloonTimer_.stop(); }

}  // namespace nimbrel
