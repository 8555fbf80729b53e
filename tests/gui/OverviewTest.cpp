// The overview "Сводка" as a user meets it: opened from the menu "Вид", its
// rows filling in as the background loads end, sorted by a header click,
// filtered by the list's quick search, and a row chosen to show its account.
#include <QAction>
#include <QBrush>
#include <QDateEdit>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalServer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <memory>

#include "DateBridge.h"
#include "GuiTestSupport.h"
#include "MessageBoxSeam.h"
#include "OverviewController.h"
#include "accounts/DateText.h"
#include "loader/LoaderCoordinator.h"
#include "uMain.h"
#include "uOverview.h"
#include "view/CellColour.h"

namespace marlox::guitest {

namespace {

// Upper bound in milliseconds for qWaitFor in WaitForLoads; the wait returns as soon as its
// condition holds, so the bound matters only when loads hang.
constexpr int kWaitMs = 30000;

// One account's counts for today, in the order DayOfLog takes them and the overview shows them in
// columns 1 to 3.
struct Account {
    const char* name;
    int follows;  // today
    int unfollows;
    int likes;
};

// Today's counts differ per account; yesterday's are all 50, so a period of
// two days is told apart from today alone.
const Account kAccounts[] = {
    {"alice", 3, 1, 2},
    {"bob", 7, 0, 0},
    {"carol", 1, 4, 9},
    {"dave", 0, 0, 0},
};

// Writes two days per account, yesterday at 50/50/50 and today's own counts. Dave's today is all
// zero, which is the idle-day case.
void AddAccounts(AppDataFolder& appData) {
    for (const Account& a : kAccounts) {
        appData.AddAccount(a.name,
                           DayOfLog(Today() - 1, 50, 50, 50) + DayOfLog(Today(), a.follows, a.unfollows, a.likes));
    }
}

// findChild searches all descendants by object name and gives null before the overview was ever
// opened, which theItemOpensOneWindowAndBringsItBack relies on.
TfOverview* Overview(TfMain& main) { return main.findChild<TfOverview*>(QStringLiteral("TfOverview")); }

// Looks the window up after each trigger, so a second trigger giving back the same pointer shows
// that the window is reused.
TfOverview* OpenOverview(TfMain& main) {
    Find<QAction>(&main, "mOverview")->trigger();
    return Overview(main);
}

QTableView* Rows(TfOverview* overview) { return Find<QTableView>(overview, "gridOverview"); }
const QAbstractItemModel* RowModel(TfOverview* overview) { return Rows(overview)->model(); }
// The totals live in a separate footer table, in its row 0.
QStringList Totals(TfOverview* overview) { return Row(Find<QTableView>(overview, "gridOverviewFooter")->model(), 0); }
QString OverviewStatus(TfOverview* overview) { return Find<QLabel>(overview, "lOverviewStatus")->text(); }
QString MainStatus(TfMain& main) { return Find<QLabel>(&main, "StatusBar1Panel1")->text(); }

// Every background load has ended and the status lines say so.
bool WaitForLoads(TfMain& main, TfOverview* overview) {
    // Waiting on the status line as well as the loader's counter makes sure the overview has also
    // taken in the last end step, not just the loader.
    return QTest::qWaitFor(
        [&] { return main.loader()->pendingBackgroundLoads() == 0 && OverviewStatus(overview).isEmpty(); }, kWaitMs);
}

// The visible row of the account named `name`; -1 when none shows it.
int RowOf(TfOverview* overview, const QString& name) {
    const QAbstractItemModel* model = RowModel(overview);
    // Linear search over column 0, the account name, in the current sorted and filtered order.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (Cell(model, row, 0) == name) return row;
    }
    return -1;
}

QStringList Names(TfOverview* overview) {
    QStringList names;
    for (int row = 0; row < RowModel(overview)->rowCount(); ++row) names.append(Cell(RowModel(overview), row, 0));
    return names;
}

QString Number(int value) { return QString::number(value); }

void ClickHeader(TfOverview* overview, int column) {
    QHeaderView* header = Rows(overview)->horizontalHeader();
    // The click point is in viewport coordinates, since sectionViewportPosition is, at the middle
    // of the section, so it goes to the header's viewport.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

QRect CellRect(TfOverview* overview, int row) {
    QTableView* rows = Rows(overview);
    // Rectangle of the name cell in the view's viewport coordinates, whose centre serves as the
    // click point.
    return rows->visualRect(rows->model()->index(row, 0));
}

// Press, release, then the double-click, as a mouse sends them.
void DoubleClick(QTableView* view, const QPoint& at) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// The captions of the list's items, in its order, but those the quick
// search hides.
QStringList VisibleInList(TfMain& main) {
    const auto* list = Find<QListWidget>(&main, "lbAccounts");
    QStringList names;
    for (int row = 0; row < list->count(); ++row) {
        // Checks the item's own hidden flag, which the quick search sets.
        if (!list->item(row)->isHidden()) names.append(list->item(row)->text());
    }
    return names;
}

QString SelectedAccount(TfMain& main) {
    const QList<QListWidgetItem*> selected = Find<QListWidget>(&main, "lbAccounts")->selectedItems();
    // Empty when nothing is selected; otherwise only the first selected item counts.
    return selected.isEmpty() ? QString() : selected.front()->text();
}

// When DayOfLog wrote the action at `index` of `day`.
QString ActionMoment(TDateTime day, int index) {
    // Minute is 1 + index / 60 and second is index % 60, both zero-padded. Index 5 gives
    // "00:01:05". Index 149, the last of yesterday's 150 actions, gives 1 + 2 and 29, so
    // "00:03:29".
    return DateText(day) + QStringLiteral(" 00:%1:%2")
                               .arg(1 + index / 60, 2, 10, QLatin1Char('0'))
                               .arg(index % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

class OverviewTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { MessageBoxSeam::SetHandler({}); }

    void theMenuViewSitsBetweenFileAndHelp() {
        AppDataFolder appData;
        Window window;
        QStringList titles;
        for (const QAction* item : Find<QMenuBar>(window.main.get(), "MainMenu1")->actions())
            titles.append(item->menu() ? item->menu()->objectName() : item->objectName());
        QCOMPARE(titles, (QStringList{"mFile", "mView", "mHelp"}));
        QCOMPARE(Find<QMenu>(window.main.get(), "mView")->title(), QStringLiteral("Вид"));
        const QAction* item = Find<QAction>(window.main.get(), "mOverview");
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Сводка по аккаунтам"));
        QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
        QVERIFY(Find<QMenu>(window.main.get(), "mView")->actions().contains(item));
    }

    // The menu item creates a top-level, non-modal window once. Later triggers return that same
    // object, show it again after a close, and keep its four rows.
    void theItemOpensOneWindowAndBringsItBack() {
        AppDataFolder appData;
        AddAccounts(appData);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QVERIFY(!Overview(*window.main));

        TfOverview* overview = OpenOverview(*window.main);
        QVERIFY(overview);
        QVERIFY(overview->isVisible());
        QVERIFY(overview->isWindow());
        QCOMPARE(overview->windowTitle(), QStringLiteral("Сводка"));
        QVERIFY(!overview->isModal());
        QVERIFY(WaitForLoads(*window.main, overview));

        QCOMPARE(OpenOverview(*window.main), overview);
        overview->close();
        QVERIFY(!overview->isVisible());
        QCOMPARE(OpenOverview(*window.main), overview);
        QVERIFY(overview->isVisible());
        QCOMPARE(window.main->findChildren<TfOverview*>().size(), 1);
        QCOMPARE(RowModel(overview)->rowCount(), 4);  // the rows are back after closing
    }

    void rowsFillInAsTheLoadsEnd() {
        AppDataFolder appData;
        AddAccounts(appData);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        TfOverview* overview = OpenOverview(*window.main);

        // Nothing was read yet: the loads are queued, the window does not wait.
        QCOMPARE(window.main->loader()->pendingBackgroundLoads(), 4);
        QCOMPARE(OverviewStatus(overview), QStringLiteral("Загрузка... 0 / 4"));
        QCOMPARE(MainStatus(*window.main), QStringLiteral("Загрузка... 0 / 4"));
        QCOMPARE(Names(overview), VisibleInList(*window.main));
        QCOMPARE(Names(overview).size(), 4);
        // Columns are name, follows, unfollows, likes, last action and state; last action and
        // state are empty until the load ends.
        QCOMPARE(Row(RowModel(overview), RowOf(overview, "alice")), (QStringList{"alice", "0", "0", "0", "", ""}));

        QVERIFY(WaitForLoads(*window.main, overview));
        QCOMPARE(MainStatus(*window.main), QString());
        int totals[3] = {};
        for (const Account& a : kAccounts) {
            const int row = RowOf(overview, QString::fromUtf8(a.name));
            QVERIFY(row >= 0);
            // Alice has 3+1+2 = 6 actions, so her last is index 5 today, "00:01:05". Dave has none
            // today, so his falls back to yesterday's index 149.
            const int actions = a.follows + a.unfollows + a.likes;
            // The last action is the log's last line, or yesterday's for an idle day.
            const QString last = actions > 0 ? ActionMoment(Today(), actions - 1) : ActionMoment(Today() - 1, 149);
            QCOMPARE(Row(RowModel(overview), row), (QStringList{QString::fromUtf8(a.name), Number(a.follows),
                                                                Number(a.unfollows), Number(a.likes), last, ""}));
            // Summed over the four accounts: follows 11, unfollows 5, likes 11.
            totals[0] += a.follows;
            totals[1] += a.unfollows;
            totals[2] += a.likes;
        }
        QCOMPARE(Totals(overview),
                 (QStringList{"Итого", Number(totals[0]), Number(totals[1]), Number(totals[2]), "", ""}));

        // The period follows the main window's: a preset, then an edited date.
        Find<QPushButton>(window.main.get(), "AdvToolButton2")->click();  // yesterday
        QTRY_COMPARE(Cell(RowModel(overview), RowOf(overview, "bob"), 1), Number(50));
        QCOMPARE(Totals(overview)[1], Number(4 * 50));
        Find<QDateEdit>(window.main.get(), "dEnd")->setDate(ToQDate(Today()));
        QTRY_COMPARE(Cell(RowModel(overview), RowOf(overview, "bob"), 1), Number(57));
        QCOMPARE(Totals(overview)[1], Number(totals[0] + 4 * 50));
    }

    void countsOverTheLimitAreRedAndZerosGrey() {
        AppDataFolder appData;
        AddAccounts(appData);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        TfOverview* overview = OpenOverview(*window.main);
        QVERIFY(WaitForLoads(*window.main, overview));
        Find<QSpinBox>(window.main.get(), "se1")->setValue(5);  // follows

        // An unset foreground gives an invalid QVariant, mapped to a default QColor that stands
        // for no colour.
        auto colour = [&](const char* name, int column) {
            const QVariant brush =
                RowModel(overview)->data(RowModel(overview)->index(RowOf(overview, name), column), Qt::ForegroundRole);
            return brush.isValid() ? brush.value<QBrush>().color() : QColor();
        };
        // The expected colours are built from the same constants the view code uses, so the test
        // does not fix their values.
        const QColor red(kOverLimitRed.r, kOverLimitRed.g, kOverLimitRed.b);
        const QColor grey(kZeroGrey.r, kZeroGrey.g, kZeroGrey.b);
        QCOMPARE(colour("bob", 1), red);         // 7 follows, limit 5
        QCOMPARE(colour("alice", 1), QColor());  // 3
        QCOMPARE(colour("bob", 2), grey);        // no unfollows
        QCOMPARE(colour("carol", 3), QColor());  // 9 likes, limit 1000
        Find<QSpinBox>(window.main.get(), "se1")->setValue(10);
        // Raising the follows limit to 10 recolours bob's cell without a reload.
        QCOMPARE(colour("bob", 1), QColor());  // a new limit recolours at once
    }

    void aHeaderClickSortsAndTheTotalsStayLast() {
        AppDataFolder appData;
        AddAccounts(appData);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        TfOverview* overview = OpenOverview(*window.main);
        QVERIFY(WaitForLoads(*window.main, overview));
        const QStringList totals = Totals(overview);

        // The first click sorts ascending (0, 1, 3, 7) and the second descending.
        ClickHeader(overview, 1);  // follows: alice 3, bob 7, carol 1, dave 0
        QCOMPARE(Names(overview), (QStringList{"dave", "carol", "alice", "bob"}));
        ClickHeader(overview, 1);
        QCOMPARE(Names(overview), (QStringList{"bob", "alice", "carol", "dave"}));
        // Dave's last action is yesterday, so it is the earliest. The others are today at index
        // actions − 1: alice 00:01:05, bob 00:01:06, carol 00:01:13.
        ClickHeader(overview, 4);  // the last action: dave's is yesterday's, then by the number of actions
        QCOMPARE(Names(overview), (QStringList{"dave", "alice", "bob", "carol"}));
        ClickHeader(overview, 0);
        QCOMPARE(Names(overview), (QStringList{"alice", "bob", "carol", "dave"}));
        // Sorting never moves the totals: they stay in the footer and never join the sortable
        // rows.
        QCOMPARE(Totals(overview), totals);
        QVERIFY(!Names(overview).contains("Итого"));
    }

    void choosingARowShowsItsAccountInTheMainWindow() {
        AppDataFolder appData;
        AddAccounts(appData);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        TfOverview* overview = OpenOverview(*window.main);
        QVERIFY(WaitForLoads(*window.main, overview));
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        QTableView* rows = Rows(overview);

        // A double-click on carol's row selects her in the main list and loads her table for
        // today's default period, so the footer shows her 1/4/9.
        DoubleClick(rows, CellRect(overview, RowOf(overview, "carol")).center());
        QCOMPARE(SelectedAccount(*window.main), QStringLiteral("carol"));
        QCOMPARE(Find<QLabel>(window.main.get(), "pMainTop")->text(), QStringLiteral("События carol"));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(Row(Find<QTableView>(window.main.get(), "gridMainFooter")->model(), 0),
                 (QStringList{"Итого", "1", "4", "9"}));

        rows->setFocus();
        rows->setCurrentIndex(rows->model()->index(RowOf(overview, "bob"), 2));
        // Return on any cell of a row, here bob's unfollows column, does the same as a
        // double-click.
        QTest::keyClick(rows, Qt::Key_Return);
        QCOMPARE(SelectedAccount(*window.main), QStringLiteral("bob"));
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(Row(Find<QTableView>(window.main.get(), "gridMainFooter")->model(), 0),
                 (QStringList{"Итого", "7", "0", "0"}));
    }

    void theQuickSearchHidesRows() {
        AppDataFolder appData;
        AddAccounts(appData);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        TfOverview* overview = OpenOverview(*window.main);
        QVERIFY(WaitForLoads(*window.main, overview));
        auto* field = Find<QLineEdit>(window.main.get(), "edAccountSearch");

        struct Case {
            const char* text;
            int shown;
        };
        // Letter case ignored, as in the list.
        for (const Case& c : {Case{"A", 3}, Case{"bo", 1}, Case{"zz", 0}, Case{"", 4}}) {
            field->setText(QString::fromUtf8(c.text));
            QCOMPARE(Names(overview), VisibleInList(*window.main));
            QCOMPARE(Names(overview).size(), c.shown);
        }
    }

    void favouritesAreBold() {
        AppDataFolder appData;
        AddAccounts(appData);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        TfOverview* overview = OpenOverview(*window.main);
        QVERIFY(WaitForLoads(*window.main, overview));
        // No FontRole data counts as not bold.
        auto bold = [&](const char* name) {
            const QVariant font =
                RowModel(overview)->data(RowModel(overview)->index(RowOf(overview, name), 0), Qt::FontRole);
            return font.isValid() && font.value<QFont>().bold();
        };
        QVERIFY(!bold("bob"));
        auto* list = Find<QListWidget>(window.main.get(), "lbAccounts");
        list->findItems("bob", Qt::MatchExactly).front()->setCheckState(Qt::Checked);
        // QTRY is used because the bold font may only appear once the event loop runs.
        QTRY_VERIFY(bold("bob"));
        QVERIFY(!bold("alice"));
        list->findItems("bob", Qt::MatchExactly).front()->setCheckState(Qt::Unchecked);
        QTRY_VERIFY(!bold("bob"));
    }

    void anUnreadableLogIsToldInItsRowWithoutABox() {
        AppDataFolder appData;
        AddAccounts(appData);
        appData.AddAccount("eve", nullptr);
        // A Log.txt that exists but that no one can open, not even root.
        const QString log = QString::fromStdString((appData.AccountsDir() / "eve" / "Log.txt").string());
        QLocalServer socket;
        QVERIFY(socket.listen(log));
        // On platforms where a local socket leaves no file at that path, the unreadable-log case
        // cannot be built, so the test is skipped.
        if (!QFileInfo::exists(log)) QSKIP("local sockets are no files here");
        int boxes = 0;
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box&) { ++boxes; });
        Window window;
        QVERIFY(ShowWindow(*window.main));
        TfOverview* overview = OpenOverview(*window.main);
        QVERIFY(WaitForLoads(*window.main, overview));
        // A background load that cannot open the log reports it in the state column only; the box
        // count stays 0, unlike the box shown after a click in LoadTest.
        QCOMPARE(Cell(RowModel(overview), RowOf(overview, "eve"), 5), QStringLiteral("Нет доступа к логу"));
        QCOMPARE(Cell(RowModel(overview), RowOf(overview, "alice"), 5), QString());
        QCOMPARE(boxes, 0);
    }

    void theStateFollowsTheMarksAndTheLocks() {
        AppDataFolder appData;
        AddAccounts(appData);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        TfOverview* overview = OpenOverview(*window.main);
        QVERIFY(WaitForLoads(*window.main, overview));

        const int bob = window.accounts.getAccIdByName("bob", platform::SystemCodePage());
        BlockFileTable& locks = window.main->blockFiles();
        // Registers bob's log path in the block file table with the current time and tries it at
        // once. Timer2Timer then passes the lock on to the overview's state column.
        const int entry = locks.Add(window.accounts[bob].FilePath, SystemClock()(), bob);
        locks.TryNow(entry, SystemClock()());
        window.main->Timer2Timer();
        QTRY_COMPARE(Cell(RowModel(overview), RowOf(overview, "bob"), 5), QStringLiteral("Лог удерживается"));
        QCOMPARE(Cell(RowModel(overview), RowOf(overview, "alice"), 5), QString());

        // The limit check marks an account, then refreshes the icons.
        window.accounts[bob].isError = true;
        window.main->RefreshAccIcons();
        // While both the error mark and the lock hold, the state shows the limit text; once N9
        // clears the errors, the lock text returns.
        QTRY_COMPARE(Cell(RowModel(overview), RowOf(overview, "bob"), 5), QStringLiteral("Лимит превышен"));
        Find<QAction>(window.main.get(), "N9")->trigger();  // "Сбросить все ошибки"
        QTRY_COMPARE(Cell(RowModel(overview), RowOf(overview, "bob"), 5), QStringLiteral("Лог удерживается"));
    }
};

MARLOX_GUI_TEST(OverviewTest)

}  // namespace marlox::guitest

#include "OverviewTest.moc"
