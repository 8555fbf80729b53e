// The account list: quick search with Ctrl+F (Escape and Enter in it), ticks
// while filtered, moving with the keyboard.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "GuiTestSupport.h"
#include "loader/LoaderCoordinator.h"
#include "platform/platform.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// Only items that are not hidden are collected. The captions are sorted, so the result does not
// depend on list order and can be compared with the sorted expected lists.
QStringList Visible(const QListWidget* list) {
    QStringList captions;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isHidden()) captions.append(list->item(row)->text());
    }
    captions.sort();
    return captions;
}

// Types any text, Cyrillic included, key by key.
void Type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // The character travels as the event text with Key_unknown, so letters that have no Qt key
        // code still reach the field.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

}  // namespace

class AccountListTest : public QObject {
    Q_OBJECT
private slots:
    void quickSearchFilters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // The shown lists are in sorted order, as Visible returns them.
        QTest::newRow("start of names") << "al" << QStringList{"alice", "alina"};
        QTest::newRow("letter case ignored") << "AL" << QStringList{"alice", "alina"};
        QTest::newRow("inside a name") << "ob" << QStringList{"bob"};
        // A match inside a name that holds a dot and Cyrillic letters, typed through Type one
        // character at a time.
        QTest::newRow("Cyrillic") << "кух" << QStringList{"мария.кухня"};
        QTest::newRow("no match") << "zz" << QStringList{};
    }
    void quickSearchFilters() {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        AppDataFolder appData;
        for (const char* name : {"alice", "alina", "bob", "мария.кухня"}) appData.AddAccount(name);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        auto* list = Find<QListWidget>(window.main.get(), "lbAccounts");
        auto* field = Find<QLineEdit>(window.main.get(), "edAccountSearch");
        // The search field stays hidden until Ctrl+F opens it.
        QVERIFY(field->isHidden());

        // Ctrl+F is sent to the list, so the list needs the focus for the shortcut to reach the
        // window the way a user's keypress would.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(field->isVisible());
        QCOMPARE(field->placeholderText(), QStringLiteral("Быстрый поиск аккаунта"));
        Type(field, typed);
        QCOMPARE(Visible(list), shown);

        // Escape in the field hides it, empties it and brings back every item, not only those that
        // matched.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(field->isHidden());
        QVERIFY(field->text().isEmpty());
        QCOMPARE(Visible(list), (QStringList{"alice", "alina", "bob", "мария.кухня"}));
    }

    void escapeInTheListClearsAndClosesTheSearch() {
        AppDataFolder appData;
        for (const char* name : {"alice", "alina", "bob"}) appData.AddAccount(name);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        auto* list = Find<QListWidget>(window.main.get(), "lbAccounts");
        auto* field = Find<QLineEdit>(window.main.get(), "edAccountSearch");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        Type(field, "al");
        // Down in the field moves the focus to the filtered list while the field stays open;
        // Escape is then tested from the list.
        QTest::keyClick(field, Qt::Key_Down);  // on to the filtered list
        QVERIFY(list->hasFocus());
        QVERIFY(field->isVisible());

        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(field->isHidden());
        QVERIFY(field->text().isEmpty());
        QCOMPARE(Visible(list), (QStringList{"alice", "alina", "bob"}));

        // Reopened, the field starts empty.
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        // Reopening must not bring back the text that was typed before Escape.
        QVERIFY(field->text().isEmpty());
    }

    void enterLoadsTheOnlyMatch_data() {
        QTest::addColumn<QString>("typed");
        // An empty loaded value means Enter must start no load and select nothing.
        QTest::addColumn<QString>("loaded");  // empty: none
        QTest::newRow("one match") << "ob"
                                   << "bob";
        QTest::newRow("one match, other case") << "ALIN"
                                               << "alina";
        // With two or more matches Enter loads nothing, just as with none.
        QTest::newRow("two matches") << "al"
                                     << "";
        QTest::newRow("no match") << "zz"
                                  << "";
    }
    void enterLoadsTheOnlyMatch() {
        QFETCH(QString, typed);
        QFETCH(QString, loaded);
        AppDataFolder appData;
        // Each account gets one log day for today, so a load has something to read.
        for (const char* name : {"alice", "alina", "bob"}) appData.AddAccount(name, DayOfLog(Today(), 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        auto* list = Find<QListWidget>(window.main.get(), "lbAccounts");
        auto* field = Find<QLineEdit>(window.main.get(), "edAccountSearch");
        QSignalSpy began(window.main->loader(), &LoaderCoordinator::loadBegan);
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        // Enter below is pressed in the field itself, not in the list.
        Type(field, typed);

        QTest::keyClick(field, Qt::Key_Return);

        if (loaded.isEmpty()) {
            QCOMPARE(began.count(), 0);
            QVERIFY(list->selectedItems().isEmpty());
            return;
        }
        QCOMPARE(began.count(), 1);
        // Argument 1 of loadBegan is the account id; the expected id is looked up by name with the
        // system code page.
        const int id = window.accounts.getAccIdByName(loaded.toStdString(), platform::SystemCodePage());
        QCOMPARE(began.front().at(1).toInt(), id);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().front()->text(), loaded);
        // The header above the grid reads "События " followed by the loaded account's caption.
        QCOMPARE(Find<QLabel>(window.main.get(), "pMainTop")->text(), QStringLiteral("События ") + loaded);
        // On from there with the arrow keys, as after a click.
        QTRY_VERIFY(list->hasFocus());
    }

    void tickWhileFilteredMarksThatAccount() {
        AppDataFolder appData;
        for (const char* name : {"alice", "alina", "bob"}) appData.AddAccount(name);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        auto* list = Find<QListWidget>(window.main.get(), "lbAccounts");
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        // Typing "b" leaves only bob, since neither alice nor alina holds a b.
        QTest::keyClicks(Find<QLineEdit>(window.main.get(), "edAccountSearch"), "b");
        QCOMPARE(Visible(list), QStringList{"bob"});

        // A tick on the one visible item must flag bob alone, even though the items are filtered.
        list->findItems("bob", Qt::MatchExactly).front()->setCheckState(Qt::Checked);
        const platform::CodePage& codePage = platform::SystemCodePage();
        QVERIFY(window.accounts[window.accounts.getAccIdByName("bob", codePage)].isFavorite);
        QVERIFY(!window.accounts[window.accounts.getAccIdByName("alice", codePage)].isFavorite);
        QVERIFY(!window.accounts[window.accounts.getAccIdByName("alina", codePage)].isFavorite);
    }

    void theKeyboardChoosesAnAccount() {
        AppDataFolder appData;
        // Three accounts, each with one log day, in rows 0, 1 and 2.
        for (const char* name : {"alice", "bob", "carol"}) appData.AddAccount(name, DayOfLog(Today(), 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        auto* list = Find<QListWidget>(window.main.get(), "lbAccounts");
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, list->item(0)->text());
        QTRY_COMPARE(finished.count(), 1);
        // The began spy is made after the first click's load, so its count covers only the arrow
        // keys.
        QSignalSpy began(window.main->loader(), &LoaderCoordinator::loadBegan);

        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(began.count(), 1);
        // Down from row 0 starts a load of account 1.
        QCOMPARE(began.front().at(1).toInt(), 1);
        QTRY_COMPARE(finished.count(), 2);

        // The list has the focus again after the load: the next key goes on.
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(began.count(), 2);
        // The second Down goes on to account 2 with no new click, which shows that the focus came
        // back to the list.
        QCOMPARE(began.back().at(1).toInt(), 2);
        QTRY_COMPARE(finished.count(), 3);
    }
};

MARLOX_GUI_TEST(AccountListTest)

}  // namespace marlox::guitest

#include "AccountListTest.moc"
