// Every list item stands for its own account, even where two items read the
// same or differ only in letter case: clicks, ticks, icons and favourites
// reach the account the item was made for.
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "AccountListWidget.h"
#include "GuiTestSupport.h"
#include "ImageList.h"
#include "MessageBoxSeam.h"
#include "loader/LoaderCoordinator.h"
#include "platform/platform.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// name is used both as the account's folder name and as its caption; follows is the follow count
// written into the account's one log day, so the footer total later shows which account was
// loaded.
struct Folder {
    std::string name;
    int follows;
};

AccountListWidget* List(TfMain& window) { return Find<AccountListWidget>(&window, "lbAccounts"); }

// The row of the account whose folder is `name`; captions may repeat, paths do not.
int RowOfFolder(const Window& window, const std::string& name) {
    // Walks account ids from 0 to AccountCount - 1 and compares each account's folder name, the
    // parent of its FilePath, with name. The tests then use that id as the list row. Returns -1
    // when no folder matches.
    for (int id = 0; id < window.accounts.AccountCount; ++id) {
        if (window.accounts[id].FilePath.parent_path().filename() == name) return id;
    }
    return -1;
}

// The item is scrolled into view first, so the centre of its visual rect lies inside the viewport
// and the click lands on it.
void ClickRow(TfMain& window, int row) {
    AccountListWidget* list = List(window);
    QListWidgetItem* item = list->item(row);
    QVERIFY(item != nullptr);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Cell at row 0, column 1 of the footer grid. Each account here has only one log day, so after a
// load this equals that account's follow count.
QString TotalFollows(TfMain& window) { return Cell(Find<QTableView>(&window, "gridMainFooter")->model(), 0, 1); }

// When the system code page is UTF-8, the collision row cannot happen and the test skips it.
bool CodePageHoldsEveryName() { return platform::SystemCodePage().Name() == "UTF-8"; }

}  // namespace

class AccountIdentityTest : public QObject {
    Q_OBJECT
private slots:
    // Clears any message-box handler, so an answer set in one test never reaches the next.
    void cleanup() { MessageBoxSeam::SetHandler({}); }

    void eachItemReachesItsOwnAccount_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("sameCaption");
        // sameCaption says whether the two list captions must read the same: the letter-case pair
        // must stay distinct.
        QTest::newRow("letter case") << QByteArray("Alice") << QByteArray("alice") << false;
        // A byte the 8-bit code page leaves undefined becomes its default
        // character, so the two captions read the same.
        QTest::newRow("code page collision") << QByteArray("X\x98") << QByteArray("X?") << true;
    }
    void eachItemReachesItsOwnAccount() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, sameCaption);
        if (sameCaption && CodePageHoldsEveryName()) QSKIP("UTF-8 names never collide; run under an 8-bit locale");
        // The two follow counts differ (1 and 7), so the footer total after each click shows which
        // account was read.
        const std::vector<Folder> folders{{first.toStdString(), 1}, {second.toStdString(), 7}};
        AppDataFolder appData;
        for (const Folder& folder : folders) appData.AddAccount(folder.name, DayOfLog(Today(), folder.follows, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QCOMPARE(window.accounts.AccountCount, 2);
        // The captions are compared on purpose: for the collision row they are equal, yet each
        // item must still reach its own folder.
        QCOMPARE(List(*window.main)->item(0)->text() == List(*window.main)->item(1)->text(), sameCaption);
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);

        for (const Folder& folder : folders) {
            // Rows are found by folder path, because the captions may be identical.
            const int row = RowOfFolder(window, folder.name);
            ClickRow(*window.main, row);
            // QTRY_COMPARE waits for the asynchronous load. takeFirst then empties the spy, so on
            // the next pass a count of 1 again means exactly one new load. Argument 0 of
            // loadFinished is compared with the clicked row.
            QTRY_COMPARE(finished.count(), 1);
            QCOMPARE(finished.takeFirst().at(0).toInt(), row);
            QCOMPARE(TotalFollows(*window.main), QString::number(folder.follows));
        }

        // A tick flags the ticked account and no other.
        const int secondRow = RowOfFolder(window, folders[1].name);
        // With exactly two accounts, 1 - secondRow is the other row.
        List(*window.main)->item(secondRow)->setCheckState(Qt::Checked);
        QVERIFY(window.accounts[secondRow].isFavorite);
        QVERIFY(!window.accounts[1 - secondRow].isFavorite);

        // A mark shows on the marked account's item only.
        window.accounts[secondRow].isError = true;
        // isError is set directly on the account, and RefreshAccIcons rebuilds the item images
        // from the accounts' flags.
        window.main->RefreshAccIcons();
        QCOMPARE(AccountListWidget::itemImage(List(*window.main)->item(secondRow)), ImageList::kAccountOverLimit);
        QCOMPARE(AccountListWidget::itemImage(List(*window.main)->item(1 - secondRow)), ImageList::kAccount);
    }

    void favouritesTickTheAccountTheyName_data() {
        // Each favorites value is a [Favorites] section with Count and numbered favoriteN names.
        // ticked lists the expected tick of Alice, alice and bob, in that order.
        QTest::addColumn<QString>("favorites");
        QTest::addColumn<QList<bool>>("ticked");  // Alice, alice, bob in folder order
        QTest::newRow("letter case told apart") << "Count=1\nfavorite1=alice\n" << QList<bool>{false, true, false};
        QTest::newRow("both spellings") << "Count=2\nfavorite1=alice\nfavorite2=Alice\n"
                                        << QList<bool>{true, true, false};
        // carol has no folder and is passed over, while the next name still ticks bob.
        QTest::newRow("stale name") << "Count=2\nfavorite1=carol\nfavorite2=bob\n" << QList<bool>{false, false, true};
        // ALICE ticks neither Alice nor alice: favourite names are matched with their exact letter
        // case.
        QTest::newRow("only stale names") << "Count=1\nfavorite1=ALICE\n" << QList<bool>{false, false, false};
    }
    void favouritesTickTheAccountTheyName() {
        QFETCH(QString, favorites);
        QFETCH(QList<bool>, ticked);
        AppDataFolder appData;
        const std::vector<std::string> names{"Alice", "alice", "bob"};
        // The log text is empty for each account; only the ticks matter here, so no load is
        // needed.
        for (const std::string& name : names) appData.AddAccount(name, "");
        appData.WriteSettings("[Favorites]\n" + favorites.toStdString());
        // The window is not shown: the ticks must already be set from the settings when the window
        // is built.
        Window window;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int row = RowOfFolder(window, names[i]);
            QCOMPARE(List(*window.main)->item(row)->checkState() == Qt::Checked, ticked[i]);
            QCOMPARE(window.accounts[row].isFavorite, ticked[i]);
        }
    }
};

MARLOX_GUI_TEST(AccountIdentityTest)

}  // namespace marlox::guitest

#include "AccountIdentityTest.moc"
