// Loads as the window runs them: a click on an account, favourites and the
// auto-refresh ticks, the end steps, and the reader's failure message.
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocalServer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "DateBridge.h"
#include "GuiTestSupport.h"
#include "MessageBoxSeam.h"
#include "loader/AutoRefreshTimer.h"
#include "loader/LoaderCoordinator.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// Resolves an account's id from its name through the window's account table, converting the name
// with the system code page; the tests compare loader signal arguments and slot contents against
// these ids instead of hard-coding numbers.
int IdOf(const Window& window, const char* caption) {
    return window.accounts.getAccIdByName(caption, platform::SystemCodePage());
}

// Finds the list item by exact caption and sets its check box, which is how a user marks a
// favourite. QVERIFY inside this void helper only returns from the helper, so a missing or
// duplicated caption leaves every item untouched but does not stop the calling test by itself.
void Tick(TfMain& window, const char* caption, bool ticked) {
    auto* list = Find<QListWidget>(&window, "lbAccounts");
    const QList<QListWidgetItem*> found = list->findItems(QString::fromUtf8(caption), Qt::MatchExactly);
    QVERIFY(found.size() == 1);
    found.front()->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

class LoadTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test slot and drops the message box handler, so a lambda that captured one
    // test's locals is never called once that test has returned.
    void cleanup() { MessageBoxSeam::SetHandler({}); }

    // Alice has yesterday 2/1/0 and today 3/0/1, and bob has 9/9/9 today. The grid must show one
    // row with today's counts only, so the period shown by default covers today alone and no count
    // from bob appears.
    void clickingAnAccountShowsItsTable() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today - 1, 2, 1, 0) + DayOfLog(today, 3, 0, 1));
        appData.AddAccount("bob", DayOfLog(today, 9, 9, 9));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QWidget* w = window.main.get();
        // The spy is attached before the click so the end of the very first load is recorded.
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);

        // These checks run right after the click, before the event loop turns, so the caption, the
        // loading status and the disabled period box and list must all be set synchronously when
        // the load begins.
        ClickAccount(*window.main, "alice");
        // The begin of the load, before any end step.
        QCOMPARE(Find<QLabel>(w, "pMainTop")->text(), QStringLiteral("События alice"));
        QCOMPARE(Find<QLabel>(w, "StatusBar1Panel1")->text(), QStringLiteral("Загрузка..."));
        QVERIFY(!Find<QGroupBox>(w, "gPeriod")->isEnabled());
        QVERIFY(!Find<QListWidget>(w, "lbAccounts")->isEnabled());

        // QTRY_COMPARE spins the event loop until the end step arrives. Argument 0 is the account
        // id; argument 1 is false for a load started by a click, and it is true for the timer's
        // loads in tickLoadsEveryFavouriteInTableOrder.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.front().at(0).toInt(), IdOf(window, "alice"));
        QCOMPARE(finished.front().at(1).toBool(), false);
        QCOMPARE(Find<QLabel>(w, "StatusBar1Panel1")->text(), QString());
        QVERIFY(Find<QGroupBox>(w, "gPeriod")->isEnabled());
        QVERIFY(Find<QListWidget>(w, "lbAccounts")->isEnabled());

        const QAbstractItemModel* days = Find<QTableView>(w, "gridMain")->model();
        QCOMPARE(days->rowCount(), 1);
        QCOMPARE(Row(days, 0), (QStringList{DateText(today), "3", "0", "1"}));
        QCOMPARE(Row(Find<QTableView>(w, "gridMainFooter")->model(), 0), (QStringList{"Итого", "3", "0", "1"}));
        // The table model's own totals must agree with the footer: Follow holds alice's 3 from
        // today.
        QCOMPARE(window.main->shownTable().totals.counts[IndexOf(ActionKind::Follow)], std::int64_t{3});
    }

    // Without a selected account, neither the refresh button, the N5 action nor the cbEmpty box
    // starts a load, and the grid stays empty.
    void nothingLoadsWithoutASelectedAccount() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QSignalSpy began(window.main->loader(), &LoaderCoordinator::loadBegan);
        Find<QPushButton>(window.main.get(), "btnRefresh")->click();
        Find<QAction>(window.main.get(), "N5")->trigger();
        Find<QCheckBox>(window.main.get(), "cbEmpty")->click();
        QCOMPARE(began.count(), 0);
        QCOMPARE(Find<QTableView>(window.main.get(), "gridMain")->model()->rowCount(), 0);
    }

    // Each of the three commands adds exactly one finished load, and every one of them is for
    // alice.
    void refreshCommandsReloadTheSelectedAccount() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");
        QTRY_COMPARE(finished.count(), 1);
        Find<QPushButton>(window.main.get(), "btnRefresh")->click();
        QTRY_COMPARE(finished.count(), 2);
        Find<QAction>(window.main.get(), "N5")->trigger();
        QTRY_COMPARE(finished.count(), 3);
        for (const QList<QVariant>& load : finished) QCOMPARE(load.at(0).toInt(), IdOf(window, "alice"));
    }

    // Dave is ticked before bob, yet the tick fills loader slots 1 and 2 in ascending id order.
    // Both loads begin synchronously inside Timer1Timer, which is why began is 2 before the event
    // loop runs.
    void tickLoadsEveryFavouriteInTableOrder() {
        AppDataFolder appData;
        for (const char* name : {"alice", "bob", "carol", "dave"}) appData.AddAccount(name, DayOfLog(Today(), 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        Tick(*window.main, "dave", true);
        Tick(*window.main, "bob", true);
        // Ticking the list item writes the favourite flag straight into the account table.
        QVERIFY(window.accounts[IdOf(window, "dave")].isFavorite);
        QVERIFY(!window.accounts[IdOf(window, "alice")].isFavorite);
        QSignalSpy began(window.main->loader(), &LoaderCoordinator::loadBegan);
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);

        window.main->Timer1Timer();
        QCOMPARE(began.count(), 2);
        // min and max keep the expected order independent of how ids were handed out when the
        // accounts were added.
        const int first = std::min(IdOf(window, "bob"), IdOf(window, "dave"));
        const int second = std::max(IdOf(window, "bob"), IdOf(window, "dave"));
        QCOMPARE(window.main->loader()->loaderSlots().At(1), (LoaderSlot{true, first, true}));
        QCOMPARE(window.main->loader()->loaderSlots().At(2), (LoaderSlot{true, second, true}));
        QTRY_COMPARE(finished.count(), 2);
        for (const QList<QVariant>& load : finished) QVERIFY(load.at(1).toBool());

        // Unticking takes the account out of the next tick.
        Tick(*window.main, "dave", false);
        QVERIFY(!window.accounts[IdOf(window, "dave")].isFavorite);
        // Only began is cleared; finished keeps its two earlier loads, so the next end step brings
        // it to 3.
        began.clear();
        window.main->Timer1Timer();
        QCOMPARE(began.count(), 1);
        // In loadBegan the account id is argument 1, unlike loadFinished, where it is argument 0.
        QCOMPARE(began.front().at(1).toInt(), IdOf(window, "bob"));
        QTRY_COMPARE(finished.count(), 3);
    }

    // The settings start with auto refresh off, so the first click turns it on, enables the
    // minutes box and arms the timer at its 5-minute value, 300000 ms.
    void timerFollowsTheAutoRefreshBox() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 1, 0, 0));
        appData.WriteSettings("[View]\nAutoRefresh=0\n");
        Window window;
        QVERIFY(ShowWindow(*window.main));
        AutoRefreshTimer* timer = window.main->timer1();
        auto* autoRefresh = Find<QCheckBox>(window.main.get(), "cbAutoRefresh");
        auto* minutes = Find<QSpinBox>(window.main.get(), "seMinute");
        Tick(*window.main, "alice", true);
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);

        autoRefresh->click();
        QVERIFY(minutes->isEnabled());
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 5 * 60000);

        // A new period waits for the next arming.
        minutes->setValue(10);
        // The running timer keeps 300000 ms after the minutes change. The tick stops it while the
        // load runs, and the end of that load arms it again with 10 × 60000 = 600000 ms.
        QCOMPARE(timer->interval(), 5 * 60000);
        window.main->Timer1Timer();
        QVERIFY(!timer->isActive());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 10 * 60000);

        // Unticked: the running timer still gives one more tick, whose load
        // leaves it stopped.
        autoRefresh->click();
        QVERIFY(!minutes->isEnabled());
        QVERIFY(timer->isActive());
        window.main->Timer1Timer();
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(!timer->isActive());

        // The box is enabled only so that it accepts a value. Setting 0 yields 1 because QSpinBox
        // clamps to its minimum, so the period can never go below one minute.
        minutes->setEnabled(true);
        minutes->setValue(0);
        QCOMPARE(minutes->value(), 1);
    }

    // Auto refresh is on by default and the timer is already running. A click on an account stops
    // it at once, and only the end of that load arms it again.
    void interactiveLoadStopsTheTimerUntilItEnds() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QVERIFY(Find<QCheckBox>(window.main.get(), "cbAutoRefresh")->isChecked());
        QVERIFY(window.main->timer1()->isActive());
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");
        QVERIFY(!window.main->timer1()->isActive());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(window.main->timer1()->isActive());
    }

    // The window is never shown here. With no favourite, a tick starts no load and leaves the
    // timer inactive, since no end step comes to arm it again.
    void tickWithoutFavouritesStartsNothing() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 1, 0, 0));
        Window window;
        QVERIFY(Find<QCheckBox>(window.main.get(), "cbAutoRefresh")->isChecked());
        QSignalSpy began(window.main->loader(), &LoaderCoordinator::loadBegan);
        window.main->Timer1Timer();
        QCOMPARE(began.count(), 0);
        QVERIFY(!window.main->timer1()->isActive());
    }

    // Alice has 4 follows yesterday and 1 today, and bob has 7 today. Only today is shown at
    // first, and moving dBegin back one day does not reload by itself.
    void autoLoadRefreshesTheTableOnlyForTheSelectedAccount() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today - 1, 4, 0, 0) + DayOfLog(today, 1, 0, 0));
        appData.AddAccount("bob", DayOfLog(today, 7, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");
        QTRY_COMPARE(finished.count(), 1);
        const QAbstractItemModel* days = Find<QTableView>(window.main.get(), "gridMain")->model();
        QCOMPARE(days->rowCount(), 1);

        // A wider period, not applied yet.
        Find<QDateEdit>(window.main.get(), "dBegin")->setDate(ToQDate(today - 1));
        QCOMPARE(days->rowCount(), 1);

        // Only bob is a favourite, so his timer load ends but alice's table keeps its single row.
        Tick(*window.main, "bob", true);
        window.main->Timer1Timer();
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(days->rowCount(), 1);

        Tick(*window.main, "alice", true);
        window.main->Timer1Timer();
        // With alice ticked too, the tick runs two loads (finished goes from 2 to 4). Alice's load
        // rebuilds her table with the widened period, so two rows appear, yesterday's at index 1
        // after today's.
        QTRY_COMPARE(finished.count(), 4);
        QCOMPARE(days->rowCount(), 2);
        QCOMPARE(Row(days, 1), (QStringList{DateText(today - 1), "4", "0", "0"}));
    }

    void unreadableLogIsReportedThroughTheMessageBox() {
        AppDataFolder appData;
        appData.AddAccount("alice", nullptr);
        // A Log.txt that exists but that nobody can open: a local socket.
        QLocalServer server;
        const QString logPath = QString::fromStdString((appData.AccountsDir() / "alice" / "Log.txt").string());
        QVERIFY2(server.listen(logPath), qPrintable(server.errorString()));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QStringList shown;
        // A QCOMPARE failure here returns only from the lambda. The handler records each box's
        // text so the test can check that exactly one error was shown.
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box& box) {
            QCOMPARE(box.kind, MessageBoxSeam::Kind::Error);
            shown.append(box.text);
        });
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);

        ClickAccount(*window.main, "alice");
        // After the failed read the end steps still run: one error naming the account, the status
        // cleared and the period box enabled again.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(
            shown,
            QStringList{QStringLiteral("Не удалось получить доступ к логу аккаунта \"alice\". Действие отменено.")});
        QCOMPARE(Find<QLabel>(window.main.get(), "StatusBar1Panel1")->text(), QString());
        QVERIFY(Find<QGroupBox>(window.main.get(), "gPeriod")->isEnabled());
    }

    // Eight accounts, each with 401 day entries. They are marked favourite straight in the table,
    // without ticking, and the window is never shown.
    void closingWhileLoadsRunIsSafe() {
        AppDataFolder appData;
        std::string big;
        for (int day = 400; day >= 0; --day) big += DayOfLog(Today() - day, 20, 10, 30);
        for (int i = 0; i < 8; ++i) appData.AddAccount("acc" + std::to_string(i), big);
        Window window;
        for (int i = 0; i < 8; ++i) window.accounts[i].isFavorite = true;
        window.main->Timer1Timer();
        // Closing waits for the reads under way and drops the others; no end
        // step reaches the window.
        window.main.reset();
        // Queued events are delivered after the window is gone, so any end step still aimed at it
        // would run here.
        QCoreApplication::processEvents();
        // Each account was read in full or not at all.
        for (int i = 0; i < 8; ++i) {
            const TAccounts& account = window.accounts[i];
            // A LastUpdateLog of 0 marks an account whose read never happened, and such an account
            // must keep a DateCount of 0. Any other account must carry the full count, never a
            // partial one.
            if (account.LastUpdateLog == 0) {
                QCOMPARE(account.DateCount, 0);
            } else {
                QCOMPARE(account.DateCount, 400);
            }
        }
    }
};

MARLOX_GUI_TEST(LoadTest)

}  // namespace marlox::guitest

#include "LoadTest.moc"
