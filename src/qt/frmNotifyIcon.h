#pragma once
// The tray icon control: one icon in the notification area with its tooltip and picture, balloon
// messages, the area's notifications as events, and hiding a window into the tray and back.
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "qt/support/notification_area_qt.h"

namespace nimbrel {

class frmNotifyIcon : public QObject {
    Q_OBJECT
public:
    // The tooltip field holds 128 characters with its terminator.
    static constexpr int kToolTipLength = 127;
    static constexpr int kBalloonTitleLength = 63;
    static constexpr int kBalloonTextLength = 255;
    // Balloon icon numbers.
    enum BalloonIcon { None = 0, Info = 1, Warning = 2, Error = 3, User = 4 };

    // Without an area given, the desktop's own (QSystemTrayIcon).
    explicit frmNotifyIcon(QObject* parent = nullptr, std::unique_ptr<NotificationArea> area = nullptr);
    ~frmNotifyIcon() override;

    QIcon Icon() const { return icon_; }
    void setIcon(const QIcon& icon);
    QString ToolTip() const { return tip_; }
    void setToolTip(const QString& text);
    bool Shown() const { return shown_; }

    void Show();
    void Hide();
    // True: balloons are supported (always, here). Shows nothing while the icon is not shown.
    bool BalloonShow(const QString& title, const QString& text, int balloonIcon = None,
                     const QIcon& userIcon = QIcon());
    void BalloonHide();
    void MinimizeToTray(QWidget* form);
    void Restore(bool hideIcon = false);
    void SetForeground(QWidget* form);

    NotificationArea& area() { return *area_; }

signals:
    void Activate();
    void BalloonClick();
    void BalloonDismissed();
    void Click();
    void ContextMenu();

private:
    void onNotice(NotificationArea::Notice notice);

    std::unique_ptr<NotificationArea> area_;
    QIcon icon_;
    QString tip_;
    bool shown_ = false;
    QPointer<QWidget> remembered_;
};

}  // namespace nimbrel
