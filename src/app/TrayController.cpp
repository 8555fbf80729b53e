/*
 * Shows the application's tray icon and hides a minimised window into it once the minimise has
 * gone through. While the window is hidden there, alerts show as the icon's warning messages. The
 * latest message's account is kept until that message is clicked, which restores the window and
 * emits the account once. The tray check and the notifier are function members bound here to the
 * real tray and replaceable afterwards.
 */
#include "TrayController.h"

#include <QMenu>
#include <QMetaObject>
#include <QWidget>

#include "ImageList.h"

namespace marlox {

TrayController::TrayController(QWidget* window, QMenu* menu, QObject* parent)
    : QObject(parent), window_(window), icon_(ImageList::ApplicationIcon()) {
    icon_.setToolTip(QStringLiteral("Marlox"));
    icon_.setContextMenu(menu);
    trayShown_ = [this] { return QSystemTrayIcon::isSystemTrayAvailable() && icon_.isVisible(); };
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) emit doubleClicked();
    });
    notifier_ = [this](const QString& title, const QString& text) {
        icon_.showMessage(title, text, QSystemTrayIcon::Warning);
    };
    connect(&icon_, &QSystemTrayIcon::messageClicked, this, &TrayController::onMessageClicked);
    icon_.show();
}

bool TrayController::canHideToTray() const { return trayShown_ && trayShown_(); }

bool TrayController::windowInTray() const { return window_->isHidden() && canHideToTray(); }

void TrayController::notifyAlert(const QString& title, const QString& text, int accountId) {
    if (!windowInTray() || !notifier_) return;
    notifiedAccount_ = accountId;
    notifier_(title, text);
}

void TrayController::onMessageClicked() {
    if (notifiedAccount_ < 0) return;
    const int accountId = notifiedAccount_;
    // Clearing first makes a further message click without a new alert do nothing.
    notifiedAccount_ = -1;
    restoreWindow();
    emit notificationClicked(accountId);
}

void TrayController::windowStateChanged() {
    if (!window_->isMinimized() || hidePending_ || !canHideToTray()) return;
    // Hiding inside the state change would race the window manager's own
    // iconify on X11; hide once the minimise has gone through.
    hidePending_ = true;
    QMetaObject::invokeMethod(this, &TrayController::hideIfStillMinimised, Qt::QueuedConnection);
}

void TrayController::hideIfStillMinimised() {
    // Cleared first so that a later minimise can queue again; the state is checked again because
    // the window may have been restored before this queued call ran.
    hidePending_ = false;
    if (window_->isMinimized() && canHideToTray()) window_->hide();
}

void TrayController::restoreWindow() {
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

}  // namespace marlox
