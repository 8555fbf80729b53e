#pragma once
// The tray icon "Marlox" and the window's trip to the tray and back.
//
// A minimised window goes to the tray only where a tray shows the icon;
// elsewhere it stays an ordinary minimised window, since a hidden window
// without a tray icon could never be brought back.

#include <QObject>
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

    TrayController(QWidget* window, QMenu* menu, QObject* parent = nullptr);

    void setTrayShown(TrayShown trayShown) { trayShown_ = std::move(trayShown); }
    bool canHideToTray() const;

    // Called by the window on every change of its state.
    void windowStateChanged();
    // Shows the window again, normal and in front.
    void restoreWindow();

    QSystemTrayIcon* icon() { return &icon_; }

signals:
    void doubleClicked();

private:
    void hideIfStillMinimised();

    QWidget* window_;
    QSystemTrayIcon icon_;
    TrayShown trayShown_;
    bool hidePending_ = false;
};

}  // namespace marlox
