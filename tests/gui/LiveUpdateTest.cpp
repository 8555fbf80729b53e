// Live updates as the window runs them: a write to the shown account's log
// reaches the grid without a click, a burst of writes costs one load, new and
// removed account folders reach the list, and with "Следить за логами"
// unticked nothing of this happens.
#include <QCheckBox>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

#include "AccountListWidget.h"
#include "GuiTestSupport.h"
#include "MessageBoxSeam.h"
#include "accounts/LogReader.h"
#include "accounts/ReadThrottle.h"
#include "loader/LiveLogWatcher.h"
#include "loader/LoaderCoordinator.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// The reader's clock: the system's, moved on by the test, so the reader's
// ten-second rule passes without waiting.
class ReaderClock {
public:
    // The lambda keeps its own copy of the shared pointer, so the offset stays alive inside the
    // loader after the ReaderClock is gone; the offset is atomic because Advance may change it
    // while the loader reads it.
    explicit ReaderClock(TfMain& window) {
        auto ahead = ahead_;
        // Seconds become days, the unit the clock returns: Advance(11) adds 11 / kSecondsPerDay.
        window.loader()->setReaderClock(
            [ahead, system = SystemClock()] { return system() + ahead->load() / kSecondsPerDay; });
    }
    // Offsets add up: two calls to Advance(11) leave the reader's clock 22 s ahead of the
    // system's.
    void Advance(double seconds) { ahead_->store(ahead_->load() + seconds); }

private:
    std::shared_ptr<std::atomic<double>> ahead_ = std::make_shared<std::atomic<double>>(0.0);
};

int IdOf(const Window& window, const char* caption) {
    return window.accounts.getAccIdByName(caption, platform::SystemCodePage());
}

QListWidgetItem* Item(TfMain& window, const char* caption) {
    const QList<QListWidgetItem*> found =
        Find<QListWidget>(&window, "lbAccounts")->findItems(QString::fromUtf8(caption), Qt::MatchExactly);
    return found.size() == 1 ? found.front() : nullptr;
}

// Column 1 of the grid's first row, which the tests read as the shown account's follow count.
QString Follows(TfMain& window) { return Cell(Find<QTableView>(&window, "gridMain")->model(), 0, 1); }

// Long enough for a change to have been seen and settled, were it loaded.
void WaitPastSettling() { QTest::qWait(4 * LiveLoadScheduler::kSettleMs); }

}  // namespace

class LiveUpdateTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, so no handler capturing a finished test's locals is left
    // installed.
    void cleanup() { MessageBoxSeam::SetHandler({}); }

    void writeToTheShownLogRefreshesTheGridWithoutAClick() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 1, 0, 0));
        appData.AddAccount("bob", DayOfLog(Today(), 5, 0, 0));
        Window window;
        QVERIFY(Find<QCheckBox>(window.main.get(), "cbLiveUpdate")->isChecked());
        QVERIFY(window.main->liveWatcher()->isEnabled());
        QVERIFY(ShowWindow(*window.main));
        ReaderClock clock(*window.main);
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(Follows(*window.main), QStringLiteral("1"));

        // Eleven seconds ahead passes the reader's ten-second rule, so the next write can be read
        // at once.
        clock.Advance(11);
        appData.AppendToLog("alice", ActionLine(12, 0, 0, kFollow));
        QTRY_COMPARE(Follows(*window.main), QStringLiteral("2"));
        // The spy's arguments are the account id and whether the limits were checked; a load of an
        // account that is not a favourite passes false.
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.back().at(0).toInt(), IdOf(window, "alice"));
        QVERIFY2(!finished.back().at(1).toBool(), "not a favourite: no limit check");

        // A log nobody shows is not read...
        clock.Advance(11);
        appData.AppendToLog("bob", ActionLine(12, 0, 0, kFollow));
        WaitPastSettling();
        // The file changed but no load followed, because bob is neither shown nor watched.
        QCOMPARE(finished.count(), 2);
        // ...until another window shows it.
        const int bob = IdOf(window, "bob");
        window.main->liveWatcher()->setAlsoWatched([bob](int accId) { return accId == bob; });
        appData.AppendToLog("bob", ActionLine(12, 0, 1, kFollow));
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(finished.back().at(0).toInt(), bob);
        // Bob's latest day now counts 7 follows: 5 from the start plus the two appended lines,
        // both picked up by this one load.
        QCOMPARE(window.accounts[bob].Day(window.accounts[bob].DateCount).countAdd, 7);
        QCOMPARE(Follows(*window.main), QStringLiteral("2"));  // the grid stays on alice
    }

    // The read step blocks the first load until release is set. A folder that appears meanwhile
    // must not reach the table or the list until that load ends.
    void folderChangeWaitsForTheLoadsUnderWay() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        // A read that holds on until the test lets it go.
        auto release = std::make_shared<std::atomic<bool>>(false);
        // Sleeps in 5 ms steps until released, then reads as the loader otherwise would; the test
        // keeps running its event loop through qWait in the meantime.
        window.main->loader()->setReadStep([release](int id, TAccounts& account, const LogReaderOptions& options) {
            while (!release->load()) QThread::msleep(5);
            return LogReader(options).Read(id, account);
        });
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");

        appData.AddAccount("bob", "");
        // Three folder settle periods pass with bob's folder present and the table still holding
        // one account.
        QTest::qWait(3 * LiveLogWatcher::kFolderSettleMs);
        QCOMPARE(window.accounts.AccountCount, 1);
        QVERIFY(!Item(*window.main, "bob"));

        // Once the read is let go, the first load finishes, and only after it does bob arrive,
        // making two accounts.
        release->store(true);
        QTRY_COMPARE(finished.count(), 1);
        QTRY_VERIFY(Item(*window.main, "bob"));
        QCOMPARE(window.accounts.AccountCount, 2);
    }

    void burstOfWritesGivesOneLoadAndTheNextWaitsForTheRule() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        ReaderClock clock(*window.main);
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");
        QTRY_COMPARE(finished.count(), 1);

        clock.Advance(11);
        // Lines written one by one, each seen by the window on its own.
        for (int second = 0; second < 20; ++second) {
            appData.AppendToLog("alice", ActionLine(12, 0, second, kFollow));
            QCoreApplication::processEvents();
        }
        // Twenty appends in quick succession bring exactly one more load, and the grid shows 21:
        // the first follow plus the twenty new ones.
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(Follows(*window.main), QStringLiteral("21"));
        const LiveLoadScheduler& loads = window.main->liveWatcher()->loads();
        // Nothing is left waiting after that load, and four settle periods later there is still no
        // further load.
        QCOMPARE(loads.waitingCount(), 0);
        WaitPastSettling();
        QCOMPARE(finished.count(), 2);

        // A log that goes on changing right after a read: the next read waits
        // for the rule's ten seconds instead of queueing behind the last one.
        clock.Advance(11);
        appData.AppendToLog("alice", ActionLine(12, 1, 0, kFollow));
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(Follows(*window.main), QStringLiteral("22"));
        appData.AppendToLog("alice", ActionLine(12, 1, 1, kFollow));
        // The write that came right after the read waits nearly the full ten seconds: more than
        // 9000 ms and no more than 10000 ms plus kReadableMarginMs.
        QTRY_VERIFY(loads.nextLookInMs() > 9000);
        QVERIFY(loads.nextLookInMs() <= 10000 + kReadableMarginMs);
        QCOMPARE(loads.waitingCount(), 1);
        WaitPastSettling();
        QCOMPARE(finished.count(), 3);
    }

    // Both accounts get two more follows on top of their one. Only alice is ticked, so only her
    // live load is checked against the limit of 2, and only her warning appears.
    void favouritesLiveLoadChecksTheLimitsOthersDoNot() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today, 1, 0, 0));
        appData.AddAccount("bob", DayOfLog(today, 1, 0, 0));
        Window window;
        window.main->setClock([today] { return today + EncodeTime(12, 0, 0); });
        QVERIFY(ShowWindow(*window.main));
        ReaderClock clock(*window.main);
        QStringList warnings;
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box& box) {
            if (box.kind == MessageBoxSeam::Kind::Warning) warnings.append(box.text);
        });
        Find<QSpinBox>(window.main.get(), "se1")->setValue(2);
        Find<QCheckBox>(window.main.get(), "cbLimitShowMsg")->setChecked(true);
        Item(*window.main, "alice")->setCheckState(Qt::Checked);
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);

        for (const char* name : {"bob", "alice"}) {
            ClickAccount(*window.main, name);
            // Bob's click gives load 1 and his write gives load 2; alice's click then gives load 3
            // and her write gives load 4. Each grid shows 3, one follow plus the two appended.
            QTRY_COMPARE(finished.count(), name[0] == 'b' ? 1 : 3);
            clock.Advance(11);
            // Follows just before the window's noon: the check counts them as under way.
            appData.AppendToLog(name, ActionLine(11, 59, 30, kFollow) + ActionLine(11, 59, 31, kFollow));
            QTRY_COMPARE(Follows(*window.main), QStringLiteral("3"));
        }
        QCOMPARE(finished.count(), 4);
        // Load 2, bob's live load, checked no limit; load 4, alice's, did.
        QCOMPARE(finished.at(1).at(1).toBool(), false);
        QCOMPARE(finished.at(3).at(1).toBool(), true);
        QCOMPARE(warnings, QStringList{QStringLiteral("Аккаунт alice - превышен лимит по подпискам.")});
    }

    void accountFoldersComeAndGoWithoutMovingTheOthers() {
        AppDataFolder appData;
        for (const char* name : {"alice", "bob", "carol"}) appData.AddAccount(name, DayOfLog(Today(), 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QWidget* w = window.main.get();
        auto* list = Find<QListWidget>(w, "lbAccounts");
        const int alice = IdOf(window, "alice");
        const int bob = IdOf(window, "bob");
        const int carol = IdOf(window, "carol");
        // Carol ticked, bob selected, and the search "o" hiding alice: each of these must survive
        // the folder changes below.
        Item(*window.main, "carol")->setCheckState(Qt::Checked);
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "bob");
        QTRY_COMPARE(finished.count(), 1);
        // The quick search leaves the names with an "o".
        Find<QLineEdit>(w, "edAccountSearch")->setText(QStringLiteral("o"));
        QVERIFY(Item(*window.main, "alice")->isHidden());

        // Dave, with seven follows, has no "o" and arrives hidden; tom, with no log, matches the
        // search and is shown.
        appData.AddAccount("dave", DayOfLog(Today(), 7, 0, 0));
        appData.AddAccount("tom", nullptr);
        QTRY_VERIFY(Item(*window.main, "dave") && Item(*window.main, "tom"));
        QVERIFY(Item(*window.main, "dave")->isHidden());
        QVERIFY(!Item(*window.main, "tom")->isHidden());
        // Five accounts: the first three plus the two new ones.
        QCOMPARE(Find<QLabel>(w, "StatusBar1Panel0")->text(), QStringLiteral("Всего аккаунтов: 5"));

        // Removing alice's folder drops her item and brings the count to 4, but her table entry
        // stays, marked isGone, so the other indices do not shift.
        std::filesystem::remove_all(appData.AccountsDir() / "alice");
        QTRY_VERIFY(!Item(*window.main, "alice"));
        QCOMPARE(Find<QLabel>(w, "StatusBar1Panel0")->text(), QStringLiteral("Всего аккаунтов: 4"));
        QCOMPARE(list->count(), 4);

        // Every other account keeps its index, its item, its tick and the selection.
        QCOMPARE(IdOf(window, "bob"), bob);
        QCOMPARE(IdOf(window, "carol"), carol);
        QCOMPARE(AccountListWidget::accountIdOf(list->selectedItems().value(0)), bob);
        QCOMPARE(Item(*window.main, "carol")->checkState(), Qt::Checked);
        QVERIFY(window.accounts[carol].isFavorite);
        QVERIFY(window.accounts[IdOf(window, "alice")].isGone);
        // Checks that the list rows run in strictly rising account index, so new items go after
        // the old ones and a removal closes the gap without reordering.
        auto inIndexOrder = [list] {
            for (int row = 1; row < list->count(); ++row) {
                if (AccountListWidget::accountIdOf(list->item(row - 1)) >=
                    AccountListWidget::accountIdOf(list->item(row)))
                    return false;
            }
            return true;
        };
        QVERIFY(inIndexOrder());

        // A new account is read as its own.
        Find<QLineEdit>(w, "edAccountSearch")->clear();
        ClickAccount(*window.main, "dave");
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(finished.back().at(0).toInt(), IdOf(window, "dave"));
        QCOMPARE(Follows(*window.main), QStringLiteral("7"));

        // A folder that returns gets its old entry and place back.
        appData.AddAccount("alice", DayOfLog(Today(), 1, 0, 0));
        QTRY_VERIFY(Item(*window.main, "alice"));
        QCOMPARE(AccountListWidget::accountIdOf(Item(*window.main, "alice")), alice);
        QVERIFY(inIndexOrder());
        QVERIFY(!window.accounts[alice].isGone);
        QCOMPARE(window.accounts.AccountCount, 5);
    }

    void untickedFollowsNothing() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 1, 0, 0));
        {
            Window window;
            QVERIFY(ShowWindow(*window.main));
            ReaderClock clock(*window.main);
            QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
            ClickAccount(*window.main, "alice");
            QTRY_COMPARE(finished.count(), 1);
            // click() rather than setChecked, so the box's clicked signal fires as it would for a
            // user; afterwards the window has no QFileSystemWatcher among its children.
            Find<QCheckBox>(window.main.get(), "cbLiveUpdate")->click();
            QVERIFY(!window.main->liveWatcher()->isEnabled());
            QVERIFY(window.main->findChildren<QFileSystemWatcher*>().isEmpty());

            clock.Advance(11);
            appData.AppendToLog("alice", ActionLine(12, 0, 0, kFollow));
            appData.AddAccount("bob", "");
            // Neither the append nor the new folder shows up: no load, the grid stays at 1, and
            // bob gets no item.
            QTest::qWait(3 * LiveLogWatcher::kFolderSettleMs);
            QCOMPARE(finished.count(), 1);
            QCOMPARE(Follows(*window.main), QStringLiteral("1"));
            QVERIFY(!Item(*window.main, "bob"));
            window.main->close();
        }
        // The unticked box is kept in the settings file as LiveUpdate=0 once the window has
        // closed.
        QVERIFY(appData.ReadSettings().find("LiveUpdate=0") != std::string::npos);

        // The next run starts unticked, with no watch; ticking brings what
        // changed meanwhile.
        Window window;
        QVERIFY(!Find<QCheckBox>(window.main.get(), "cbLiveUpdate")->isChecked());
        QVERIFY(!window.main->liveWatcher()->isEnabled());
        QVERIFY(window.main->findChildren<QFileSystemWatcher*>().isEmpty());
        // Carol's folder appears while the watch is off and stays out of the list; ticking the box
        // picks her up at once, without waiting.
        appData.AddAccount("carol", "");
        QVERIFY(!Item(*window.main, "carol"));
        Find<QCheckBox>(window.main.get(), "cbLiveUpdate")->click();
        QVERIFY(window.main->liveWatcher()->isEnabled());
        QVERIFY(Item(*window.main, "carol"));
    }
};

MARLOX_GUI_TEST(LiveUpdateTest)

}  // namespace marlox::guitest

#include "LiveUpdateTest.moc"
