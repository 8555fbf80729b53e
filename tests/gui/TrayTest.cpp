// Minimising to the tray, and back; exit.
#include <QAction>
#include <QSystemTrayIcon>
#include <QTest>

#include "GuiTestSupport.h"
#include "TrayController.h"
#include "uMain.h"

namespace marlox::guitest {

class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void withoutATrayMinimiseIsOrdinary() {
        // Where a tray exists, minimising hides the window instead, so this case is skipped.
        if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("this platform has a tray");
        AppDataFolder appData;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QVERIFY(!window.main->tray()->canHideToTray());
        window.main->showMinimized();
        // Let any queued hide run.
        QCoreApplication::processEvents();
        // A second pass handles events posted during the first.
        QCoreApplication::processEvents();
        QVERIFY(window.main->isMinimized());
        QVERIFY(window.main->isVisible());
    }

    void withATrayMinimiseHidesAndTheTrayBringsItBack_data() {
        QTest::addColumn<QString>("restoredBy");
        QTest::newRow("double-click") << "TrayIcon1DblClick";
        QTest::newRow("Открыть Marlox") << "pmShowApp";
    }
    void withATrayMinimiseHidesAndTheTrayBringsItBack() {
        QFETCH(QString, restoredBy);
        AppDataFolder appData;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        // The lambda reports the tray as shown, so the window hides to it whatever the platform
        // offers.
        window.main->tray()->setTrayShown([] { return true; });

        window.main->showMinimized();
        // QTRY_VERIFY keeps processing events while it polls, allowing for a hide that runs later
        // from the event loop.
        QTRY_VERIFY(!window.main->isVisible());

        if (restoredBy == QLatin1String("pmShowApp")) {
            Find<QAction>(window.main.get(), "pmShowApp")->trigger();
        } else {
            window.main->TrayIcon1DblClick();
        }
        QVERIFY(window.main->isVisible());
        QVERIFY(!window.main->isMinimized());
        // The tray icon stays visible after restoring, except on a platform that has no tray.
        QVERIFY(window.main->tray()->icon()->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable());
    }

    void otherStateChangesStayPut() {
        AppDataFolder appData;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        window.main->tray()->setTrayShown([] { return true; });
        // Maximising and then returning to normal, unlike minimising, must leave the window
        // visible even with a tray reported.
        window.main->showMaximized();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(window.main->isVisible());
        window.main->showNormal();
        QCoreApplication::processEvents();
        QVERIFY(window.main->isVisible());
    }

    void exitClosesTheWindow_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("menu") << "mExit";
        QTest::newRow("tray menu") << "pmExit";
    }
    void exitClosesTheWindow() {
        QFETCH(QString, item);
        AppDataFolder appData;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        // findChild searches all descendants, so the tray menu's pmExit is found from the window
        // just as mExit is.
        window.main->findChild<QAction*>(item)->trigger();
        QVERIFY(!window.main->isVisible());
    }
};

MARLOX_GUI_TEST(TrayTest)

}  // namespace marlox::guitest

#include "TrayTest.moc"
