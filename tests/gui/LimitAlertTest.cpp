// The limit watch as the window runs it: the mark on the account's item, the
// warning box, the log lock and its note, "Сбросить все ошибки", the lock
// timer, and the tray's notification and tooltip.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include "AccountListWidget.h"
#include "GuiTestSupport.h"
#include "ImageList.h"
#include "LockEventNotes.h"
#include "MessageBoxSeam.h"
#include "TrayController.h"
#include "limits/BlockFileTable.h"
#include "limits/LimitCheck.h"
#include "loader/LoaderCoordinator.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// Three follows a minute before the window's noon.
std::string BusyMorning(TDateTime day) {
    // Header at 11:50 and follows at 11:59:00 to 11:59:02; with se1 set to 2 in the tests, these
    // three follows exceed it against a window clock of 12:00.
    std::string log = TaskHeader(day, 11, 50);
    for (int second = 0; second < 3; ++second) log += ActionLine(11, 59, second, kFollow);
    return log;
}

QListWidgetItem* Item(TfMain& window, const char* caption) {
    const QList<QListWidgetItem*> found =
        Find<QListWidget>(&window, "lbAccounts")->findItems(QString::fromUtf8(caption), Qt::MatchExactly);
    return found.size() == 1 ? found.front() : nullptr;
}

// -1 marks that no single item has this caption.
int ImageOf(TfMain& window, const char* caption) {
    const QListWidgetItem* item = Item(window, caption);
    return item ? AccountListWidget::itemImage(item) : -1;
}

QString TrayTip(TfMain& window) { return window.tray()->icon()->toolTip(); }

// With the window's clock at noon, the hold ends a minute later, at 12:01:00.
const QString kHeldUntilOne = QStringLiteral("Задача остановлена: лог удерживается до 12:01:00");

}  // namespace

class LimitAlertTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, so a handler that captures a test's locals by reference never
    // outlives them.
    void cleanup() { MessageBoxSeam::SetHandler({}); }

    // The lock timer runs from construction, before the window is shown, every 5000 ms; the other
    // tests tick it by hand through Timer2Timer.
    void lockTimerRunsFromCreation() {
        AppDataFolder appData;
        Window window;
        QVERIFY(window.main->timer2()->isActive());
        QCOMPARE(window.main->timer2()->interval(), 5000);
    }

    void autoLoadOverTheLimitMarksWarnsOnceAndLocks() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", BusyMorning(today));
        appData.AddAccount("bob", BusyMorning(today));
        Window window;
        // Noon on the window's clock puts the 11:59 follows just before it and fixes the held note
        // at 12:01:00.
        window.main->setClock([today] { return today + EncodeTime(12, 0, 0); });
        QVERIFY(ShowWindow(*window.main));
        QWidget* w = window.main.get();
        const BlockFileTable& locks = window.main->blockFiles();
        QList<MessageBoxSeam::Box> boxes;
        bool lockedBeforeTheBox = false, markedBeforeTheBox = false;
        QString noteBeforeTheBox;
        // Runs in place of the real box, at the moment it would appear, and records the lock, the
        // mark and the note as they stand then, to show all three were set before the box.
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box& box) {
            // The box waits for a user who may be away: the task is stopped already.
            lockedBeforeTheBox = locks.BlockCount() == 1 && locks[1].state == BlockState::Held &&
                                 locks[1].FilePath == appData.AccountsDir() / "alice" / "Log.txt";
            markedBeforeTheBox = ImageOf(*window.main, "alice") == ImageList::kAccountOverLimit;
            noteBeforeTheBox = Item(*window.main, "alice")->toolTip();
            boxes.append(box);
        });

        // Limit of 2, and both the warning and the stop options on. Only alice is ticked: bob's
        // log is just as busy, yet the tick leaves him unmarked.
        Find<QSpinBox>(w, "se1")->setValue(2);
        Find<QCheckBox>(w, "cbLimitShowMsg")->setChecked(true);
        Find<QCheckBox>(w, "cbLimitStop")->setChecked(true);
        Item(*window.main, "alice")->setCheckState(Qt::Checked);
        // The quick search hides alice; her item is marked all the same.
        Find<QLineEdit>(w, "edAccountSearch")->setText(QStringLiteral("bob"));
        QVERIFY(Item(*window.main, "alice")->isHidden());
        QCOMPARE(ImageOf(*window.main, "alice"), ImageList::kAccount);

        // Timer1Timer is called directly rather than awaited; the load ends later, so the spy is
        // polled with QTRY_COMPARE.
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        window.main->Timer1Timer();
        QTRY_COMPARE(finished.count(), 1);

        QCOMPARE(ImageOf(*window.main, "alice"), ImageList::kAccountOverLimit);
        QCOMPARE(ImageOf(*window.main, "bob"), ImageList::kAccount);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front().kind, MessageBoxSeam::Kind::Warning);
        QCOMPARE(boxes.front().title, QStringLiteral("Превышение лимитов в программе Korvex PRO"));
        QCOMPARE(boxes.front().text, QStringLiteral("Аккаунт alice - превышен лимит по подпискам."));
        QVERIFY(boxes.front().topMost);
        QVERIFY2(lockedBeforeTheBox, "the log was not held before the box");
        QVERIFY2(markedBeforeTheBox, "the mark waited for the box");
        QCOMPARE(noteBeforeTheBox, kHeldUntilOne);
        QCOMPARE(locks.BlockCount(), 1);
        // The tooltip's second line counts the marked accounts: one here, two in the tray test.
        QCOMPARE(TrayTip(*window.main), QStringLiteral("Marlox\nПревышен лимит: 1"));

        // Still over the limit: no second box, no second lock.
        window.main->Timer1Timer();
        // The second tick finds the same excess, yet adds neither a box nor a lock.
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(locks.BlockCount(), 1);

        // The reset clears the mark; a log held already stays held for its minute.
        Find<QAction>(w, "N9")->trigger();
        QCOMPARE(ImageOf(*window.main, "alice"), ImageList::kAccount);
        QCOMPARE(TrayTip(*window.main), QStringLiteral("Marlox"));
        QVERIFY(locks[1].state == BlockState::Held);
        window.main->Timer2Timer();
        QVERIFY(locks[1].state == BlockState::Held);
        QCOMPARE(Item(*window.main, "alice")->toolTip(), kHeldUntilOne);
        window.main->setClock([today] { return today + EncodeTime(12, 1, 1); });
        window.main->Timer2Timer();
        QVERIFY(locks[1].state == BlockState::Released);
        QCOMPARE(Item(*window.main, "alice")->toolTip(), QString());
    }

    // A lock that was added but never taken by a tick turns Cancelled on the reset, and the next
    // tick marks it Released with an empty note.
    void aPendingLockIsCancelledByTheReset() {
        AppDataFolder appData;
        appData.AddAccount("alice", "");
        Window window;
        const int alice = window.accounts.getAccIdByName("alice", platform::SystemCodePage());
        // The block table's first entry is read back at index 1.
        window.main->blockFiles().Add(appData.AccountsDir() / "alice" / "Log.txt", SystemClock()(), alice);
        Find<QAction>(window.main.get(), "N9")->trigger();
        QVERIFY(window.main->blockFiles()[1].state == BlockState::Cancelled);
        window.main->Timer2Timer();
        QVERIFY(window.main->blockFiles()[1].state == BlockState::Released);
        QCOMPARE(Item(*window.main, "alice")->toolTip(), QString());
    }

    // The first tick cannot lock a log that does not exist yet and notes the failure; once the
    // file appears, the next tick holds it and the held note replaces the failure note.
    void aLogHeldAtTheTickIsNotedUntilReleasedAndReplacesAFailure() {
        const TDateTime noon = Today() + EncodeTime(12, 0, 0);
        AppDataFolder appData;
        appData.AddAccount("alice", nullptr);  // no Log.txt yet
        appData.AddAccount("bob", "");
        Window window;
        window.main->setClock([noon] { return noon; });
        const int alice = window.accounts.getAccIdByName("alice", platform::SystemCodePage());
        window.main->blockFiles().Add(appData.AccountsDir() / "alice" / "Log.txt", noon, alice);

        window.main->Timer2Timer();
        QVERIFY(Item(*window.main, "alice")->toolTip().startsWith(QStringLiteral("Не удаётся")));
        // Appending an empty string creates an empty Log.txt, because append mode creates a
        // missing file.
        appData.AppendToLog("alice", "");
        window.main->setClock([noon] { return noon + EncodeTime(0, 0, 5); });
        window.main->Timer2Timer();
        // The hold is taken five seconds after noon, yet it runs until 12:01:00, one minute after
        // the time given to Add, not after the tick that took it.
        QCOMPARE(Item(*window.main, "alice")->toolTip(), kHeldUntilOne);
        QCOMPARE(window.main->lockNotes().noteFor(alice), kHeldUntilOne);
        QCOMPARE(Item(*window.main, "bob")->toolTip(), QString());

        window.main->setClock([noon] { return noon + EncodeTime(0, 1, 0); });
        window.main->Timer2Timer();  // a minute exactly: still held
        QCOMPARE(Item(*window.main, "alice")->toolTip(), kHeldUntilOne);
        // At 12:01:05, past the minute, the tick releases the log and clears the note.
        window.main->setClock([noon] { return noon + EncodeTime(0, 1, 5); });
        window.main->Timer2Timer();
        QCOMPARE(Item(*window.main, "alice")->toolTip(), QString());
    }

    void anAlertWhileInTheTrayIsNotifiedAndItsClickLeadsToTheAccount() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", BusyMorning(today));
        appData.AddAccount("bob", BusyMorning(today));
        Window window;
        window.main->setClock([today] { return today + EncodeTime(12, 0, 0); });
        QVERIFY(ShowWindow(*window.main));
        QWidget* w = window.main.get();
        TrayController* tray = window.main->tray();
        // The tray is made to report itself as shown, and notifications go into notices instead of
        // the desktop.
        tray->setTrayShown([] { return true; });
        QList<QStringList> notices;
        tray->setNotifier([&](const QString& title, const QString& text) { notices.append({title, text}); });
        QList<MessageBoxSeam::Box> boxes;
        qsizetype noticesBeforeTheBox = -1;
        // noticesBeforeTheBox keeps the number of notifications that existed when the box came,
        // which shows the notification goes first.
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box& box) {
            noticesBeforeTheBox = notices.size();
            boxes.append(box);
        });
        Find<QSpinBox>(w, "se1")->setValue(2);
        Find<QCheckBox>(w, "cbLimitShowMsg")->setChecked(true);
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);

        // On screen: the box alone.
        Item(*window.main, "alice")->setCheckState(Qt::Checked);
        // With the window on screen, alice's excess brings the box and no notification.
        window.main->Timer1Timer();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(notices.isEmpty());

        // Away in the tray: the notification, then the box as before.
        Item(*window.main, "alice")->setCheckState(Qt::Unchecked);
        Item(*window.main, "bob")->setCheckState(Qt::Checked);
        Find<QLineEdit>(w, "edAccountSearch")->setText(QStringLiteral("alice"));  // hides bob
        // With the tray reported as shown, minimising hides the window; QTRY_VERIFY waits until it
        // is no longer visible.
        window.main->showMinimized();
        QTRY_VERIFY(!window.main->isVisible());
        window.main->Timer1Timer();
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.front(), (QStringList{QStringLiteral("Превышение лимитов в программе Korvex PRO"),
                                               QStringLiteral("Аккаунт bob - превышен лимит по подпискам.")}));
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(noticesBeforeTheBox, 1);
        QCOMPARE(boxes.back().title, notices.front()[0]);
        QCOMPARE(boxes.back().text, notices.front()[1]);
        // Two marks now: alice's from the first load and bob's from this one, since nothing has
        // reset them.
        QCOMPARE(TrayTip(*window.main), QStringLiteral("Marlox\nПревышен лимит: 2"));

        // Emitting messageClicked stands in for a click on the notification. The window comes back
        // unminimised, bob is selected and no longer hidden by the search, and the selection
        // starts a third load that puts bob in the panel's title.
        emit tray->icon()->messageClicked();
        QVERIFY(window.main->isVisible());
        QVERIFY(!window.main->isMinimized());
        AccountListWidget* list = Find<AccountListWidget>(w, "lbAccounts");
        QCOMPARE(list->selectedAccount(), Item(*window.main, "bob"));
        QVERIFY(!Item(*window.main, "bob")->isHidden());
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(Find<QLabel>(w, "pMainTop")->text(), QStringLiteral("События bob"));
    }

    // With the message and stop options left unticked, the load still marks alice, but it shows no
    // box and adds no lock.
    void optionsOffStillMark() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", BusyMorning(today));
        Window window;
        window.main->setClock([today] { return today + EncodeTime(12, 0, 0); });
        int boxes = 0;
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box&) { ++boxes; });
        Find<QSpinBox>(window.main.get(), "se1")->setValue(2);
        Item(*window.main, "alice")->setCheckState(Qt::Checked);
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        window.main->Timer1Timer();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(ImageOf(*window.main, "alice"), ImageList::kAccountOverLimit);
        QCOMPARE(boxes, 0);
        QCOMPARE(window.main->blockFiles().BlockCount(), 0);
    }

    // Alice has no Log.txt, so each tick fails to lock it; the failure note is set once, stays the
    // same on the next tick with no box, and the reset clears it.
    void failedLockIsNotedOnceUntilCancelled() {
        AppDataFolder appData;
        appData.AddAccount("alice", nullptr);  // no Log.txt to lock
        appData.AddAccount("bob", "");
        Window window;
        int boxes = 0;
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box&) { ++boxes; });
        const int alice = window.accounts.getAccIdByName("alice", platform::SystemCodePage());
        const TDateTime now = SystemClock()();
        window.main->blockFiles().Add(appData.AccountsDir() / "alice" / "Log.txt", now, alice);

        window.main->Timer2Timer();
        const QString note = Item(*window.main, "alice")->toolTip();
        QVERIFY(note.startsWith(QStringLiteral("Не удаётся заблокировать лог аккаунта alice: ")));
        QCOMPARE(window.main->lockNotes().noteFor(alice), note);
        QCOMPARE(Item(*window.main, "bob")->toolTip(), QString());
        window.main->Timer2Timer();
        QCOMPARE(Item(*window.main, "alice")->toolTip(), note);
        QCOMPARE(boxes, 0);

        Find<QAction>(window.main.get(), "N9")->trigger();
        QCOMPARE(Item(*window.main, "alice")->toolTip(), QString());
    }
};

MARLOX_GUI_TEST(LimitAlertTest)

}  // namespace marlox::guitest

#include "LimitAlertTest.moc"
