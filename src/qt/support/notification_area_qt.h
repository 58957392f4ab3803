#pragma once
// The desktop's notification area (the tray), as the tray icon control needs it: add, modify and remove
// one icon with its tooltip, balloon messages, and the five notifications. The real one sits on
// QSystemTrayIcon; tests put a recording one in its place.
#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>

namespace nimbrel {

class NotificationArea {
public:
    enum class Notice { Activate, BalloonClick, BalloonDismissed, Click, ContextMenu };

    virtual ~NotificationArea() = default;
    // False where the desktop has no notification area: the calls below then show nothing.
    virtual bool available() const = 0;
    virtual void add(const QIcon& icon, const QString& tip) = 0;
    virtual void modify(const QIcon& icon, const QString& tip) = 0;
    virtual void remove() = 0;
    // balloonIcon: 0 none, 1 information, 2 warning, 3 error, 4 userIcon.
    virtual void showBalloon(const QString& title, const QString& text, int balloonIcon,
                             const QIcon& userIcon) = 0;
    virtual void hideBalloon() = 0;

    // Set by the control; called for each notification of the area.
    std::function<void(Notice)> notify;

protected:
    void raise(Notice n) {
        if (notify) notify(n);
    }
};

// The area on QSystemTrayIcon. A balloon that is not clicked within balloonTimeoutMs counts as
// dismissed (the tray reports no time-out of its own).
class SystemTrayArea : public NotificationArea {
public:
    explicit SystemTrayArea(int balloonTimeoutMs = 10000);
    bool available() const override;
    void add(const QIcon& icon, const QString& tip) override;
    void modify(const QIcon& icon, const QString& tip) override;
    void remove() override;
    void showBalloon(const QString& title, const QString& text, int balloonIcon,
                     const QIcon& userIcon) override;
    void hideBalloon() override;

    QSystemTrayIcon& tray() { return tray_; }

private:
    QSystemTrayIcon tray_;
    QTimer balloonTimer_;
    int timeoutMs_;
};

}  // namespace nimbrel
