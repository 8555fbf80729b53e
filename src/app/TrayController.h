#pragma once
// The tray icon "Marlox" and the window's trip to the tray and back.
//
// A minimised window goes to the tray only where a tray shows the icon;
// elsewhere it stays an ordinary minimised window, since a hidden window
// without a tray icon could never be brought back.
//
// While the window is away in the tray, an alert also comes as the tray's
// notification, which brings the window back and leads to the account.

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

class QMenu;
class QWidget;

namespace marlox {

class TrayController : public QObject {
    Q_OBJECT
public:
    // Whether a tray shows the icon now; replaceable for tests.
    using TrayShown = std::function<bool()>;
    // Shows a notification by the icon; replaceable for tests, as offscreen
    // there is no tray to show it.
    using Notifier = std::function<void(const QString& title, const QString& text)>;

    TrayController(QWidget* window, QMenu* menu, QObject* parent = nullptr);

    void setTrayShown(TrayShown trayShown) { trayShown_ = std::move(trayShown); }
    void setNotifier(Notifier notifier) { notifier_ = std::move(notifier); }
    bool canHideToTray() const;
    // The window is hidden and only the tray icon stands for it.
    bool windowInTray() const;

    // Where the window is in the tray, notifies of account `accountId`'s
    // alert; a click on the notification brings the window back and emits
    // notificationClicked. The latest notification's account is the one
    // clicked. Nothing while the window is on screen.
    void notifyAlert(const QString& title, const QString& text, int accountId);
    void setToolTip(const QString& text) { icon_.setToolTip(text); }

    // Called by the window on every change of its state.
    void windowStateChanged();
    // Shows the window again, normal and in front.
    void restoreWindow();

    QSystemTrayIcon* icon() { return &icon_; }

signals:
    void doubleClicked();
    void notificationClicked(int accountId);

private:
    void hideIfStillMinimised();
    void onMessageClicked();

    QWidget* window_;
    QSystemTrayIcon icon_;
    TrayShown trayShown_;
    Notifier notifier_;
    int notifiedAccount_ = -1;
    bool hidePending_ = false;
};

}  // namespace marlox
