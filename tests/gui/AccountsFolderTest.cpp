// "Папка аккаунтов...": the folder the user picks is shown at once, kept in
// the settings for the next start, and "По умолчанию" goes back to the
// automatic choice.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "FileDialogSeam.h"
#include "GuiTestSupport.h"
#include "limits/BlockFileTable.h"
#include "platform/platform.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// Takes every item, hidden or not. The captions are sorted so they can be compared with sorted
// expected lists.
QStringList Captions(TfMain& window) {
    auto* list = Find<QListWidget>(&window, "lbAccounts");
    QStringList captions;
    for (int row = 0; row < list->count(); ++row) captions.append(list->item(row)->text());
    captions.sort();
    return captions;
}

QListWidgetItem* Item(TfMain& window, const char* caption) {
    const QList<QListWidgetItem*> found =
        Find<QListWidget>(&window, "lbAccounts")->findItems(QString::fromUtf8(caption), Qt::MatchExactly);
    // Returns null unless exactly one item has this caption. A repeated caption then fails the
    // caller's check instead of quietly picking one item.
    return found.size() == 1 ? found.front() : nullptr;
}

// Every item's tooltip, where the lock's notes go, in the list's order.
QStringList ToolTips(TfMain& window) {
    auto* list = Find<QListWidget>(&window, "lbAccounts");
    QStringList tips;
    // Tooltips stay in row order, one per item; an empty QString means the item carries no note.
    for (int row = 0; row < list->count(); ++row) tips.append(list->item(row)->toolTip());
    return tips;
}

// The status bar's first panel holds the "Всего аккаунтов: N" count.
QString AccountCount(TfMain& window) { return Find<QLabel>(&window, "StatusBar1Panel0")->text(); }

// The dialog answers with `answer` and notes the folder it was opened in.
void Answer(FileDialogSeam::FolderAnswer answer, QString* openedIn = nullptr) {
    // The handler stays installed until cleanup clears it. openedIn is captured as a pointer, so
    // the QString it points to must outlive every trigger made while this handler is set.
    FileDialogSeam::SetFolderHandler([answer, openedIn](QWidget*, const FileDialogSeam::FolderRequest& request) {
        if (openedIn) *openedIn = request.startFolder;
        return answer;
    });
}

}  // namespace

class AccountsFolderTest : public QObject {
    Q_OBJECT
private slots:
    // Removes the folder dialog's scripted answer, so one test's answer never answers the next
    // test's dialog.
    void cleanup() { FileDialogSeam::SetFolderHandler({}); }

    void theItemSitsInTheFileMenuAboveN8() {
        AppDataFolder appData;
        Window window;
        QAction* item = Find<QAction>(window.main.get(), "mAccountsDir");
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Папка аккаунтов..."));
        const QList<QAction*> fileItems = Find<QMenu>(window.main.get(), "mFile")->actions();
        // indexOf gives -1 when the item is not in the File menu, and the at > 0 check below fails
        // on that.
        const qsizetype at = fileItems.indexOf(item);
        // Right under N4; "Лимиты в час..." may follow it before N8.
        QVERIFY(at > 0);
        QCOMPARE(fileItems[at - 1], Find<QAction>(window.main.get(), "N4"));
        // Only the order before N8 is checked, since another item may sit between them.
        QVERIFY(at < fileItems.indexOf(Find<QAction>(window.main.get(), "N8")));
    }

    void aPickedFolderIsShownKeptAndLeftForTheDefault() {
        AppDataFolder appData;
        appData.AddAccount("alice");
        appData.AddAccount("bob");
        // Each subfolder made in elsewhere shows up as one account, even with no files in it.
        QTemporaryDir elsewhere;
        for (const char* name : {"carol", "dave", "erin"}) {
            std::filesystem::create_directories(std::filesystem::path(elsewhere.path().toStdString()) / name);
        }
        {
            Window window;
            QCOMPARE(Captions(*window.main), (QStringList{"alice", "bob"}));
            QString openedIn;
            Answer({FileDialogSeam::FolderAnswer::Folder, elsewhere.path()}, &openedIn);
            Find<QAction>(window.main.get(), "mAccountsDir")->trigger();
            // The dialog opens in the default accounts folder. Appending an empty path element
            // adds a trailing separator, which the expected string includes.
            QCOMPARE(openedIn, QString::fromStdString((appData.AccountsDir() / "").string()));
            QCOMPARE(Captions(*window.main), (QStringList{"carol", "dave", "erin"}));
            QCOMPARE(AccountCount(*window.main), QStringLiteral("Всего аккаунтов: 3"));
            // Kept at once, not only when the window closes.
            QVERIFY(appData.ReadSettings().find("Folder=" + elsewhere.path().toStdString()) != std::string::npos);
        }
        {
            // A new window reads the kept setting, so the picked folder must still be in use after
            // a restart.
            Window window;
            QCOMPARE(Captions(*window.main), (QStringList{"carol", "dave", "erin"}));

            // Cancelled changes neither the list nor the setting.
            Answer({FileDialogSeam::FolderAnswer::Cancelled, {}});
            Find<QAction>(window.main.get(), "mAccountsDir")->trigger();
            QCOMPARE(Captions(*window.main), (QStringList{"carol", "dave", "erin"}));

            // Default goes back to the automatically found folder, with alice and bob again.
            Answer({FileDialogSeam::FolderAnswer::Default, {}});
            Find<QAction>(window.main.get(), "mAccountsDir")->trigger();
            QCOMPARE(Captions(*window.main), (QStringList{"alice", "bob"}));
            QCOMPARE(AccountCount(*window.main), QStringLiteral("Всего аккаунтов: 2"));
        }
        const std::string settings = appData.ReadSettings();
        // After the Default choice the Folder key is written with an empty value; either line
        // ending is accepted.
        QVERIFY(settings.find("Folder=\r\n") != std::string::npos || settings.find("Folder=\n") != std::string::npos);
    }

    void anEmptyFolderEmptiesTheListAGoneOneFallsBack() {
        AppDataFolder appData;
        appData.AddAccount("alice");
        QTemporaryDir empty;
        Window window;
        // A folder that exists but has no subfolders gives an empty list and a count of 0.
        Answer({FileDialogSeam::FolderAnswer::Folder, empty.path()});
        Find<QAction>(window.main.get(), "mAccountsDir")->trigger();
        QCOMPARE(Captions(*window.main), QStringList{});
        QCOMPARE(AccountCount(*window.main), QStringLiteral("Всего аккаунтов: 0"));

        // A path that does not exist is not used: the list falls back to the default folder, which
        // holds alice.
        Answer({FileDialogSeam::FolderAnswer::Folder, empty.path() + "/gone"});
        Find<QAction>(window.main.get(), "mAccountsDir")->trigger();
        QCOMPARE(Captions(*window.main), QStringList{"alice"});
        QCOMPARE(AccountCount(*window.main), QStringLiteral("Всего аккаунтов: 1"));
    }

    void accountsOnlyInDotWineAreFound() {
        AppDataFolder appData;  // with no Korvex folder of its own
        QTemporaryDir home;
        // HOME is pointed at a temporary home that holds a .wine prefix. system.reg marks that
        // prefix, and the account folders sit under its drive_c user profile.
        const std::filesystem::path prefix = std::filesystem::path(home.path().toStdString()) / ".wine";
        std::filesystem::create_directories(prefix);
        std::ofstream(prefix / "system.reg") << "WINE REGISTRY Version 2\n";
        for (const char* name : {"carol", "dave"}) {
            std::filesystem::create_directories(prefix / "drive_c/users/somebody/AppData/Roaming/Korvex/Accounts" /
                                                name);
        }
        const QByteArray homeBefore = qgetenv("HOME");
        // The window is built and destroyed inside the braces, so HOME is put back only after the
        // window is gone and later tests see the real value.
        qputenv("HOME", home.path().toLocal8Bit());
        {
            Window window;
            QCOMPARE(Captions(*window.main), (QStringList{"carol", "dave"}));
            QCOMPARE(AccountCount(*window.main), QStringLiteral("Всего аккаунтов: 2"));
        }
        qputenv("HOME", homeBefore);
    }

    void favouritesStayTickedByName() {
        AppDataFolder appData;
        appData.AddAccount("alice");
        appData.AddAccount("bob");
        QTemporaryDir elsewhere;
        for (const char* name : {"bob", "carol"}) {
            std::filesystem::create_directories(std::filesystem::path(elsewhere.path().toStdString()) / name);
        }
        Window window;
        auto* list = Find<QListWidget>(window.main.get(), "lbAccounts");
        // bob is ticked before the switch. Because bob's folder also exists in elsewhere, his tick
        // must carry over by name, while carol, new to the list, stays unticked.
        list->findItems("bob", Qt::MatchExactly).front()->setCheckState(Qt::Checked);
        Answer({FileDialogSeam::FolderAnswer::Folder, elsewhere.path()});
        Find<QAction>(window.main.get(), "mAccountsDir")->trigger();
        QCOMPARE(list->findItems("bob", Qt::MatchExactly).front()->checkState(), Qt::Checked);
        QCOMPARE(list->findItems("carol", Qt::MatchExactly).front()->checkState(), Qt::Unchecked);
        // The id is looked up again after the switch, since the new list numbers the accounts
        // anew.
        const int bob = window.main->getAccIdByName("bob");
        QVERIFY(window.accounts[bob].isFavorite);
    }

    // Lock entries made for the old list's accounts must not speak of the
    // new list's accounts, which take the same numbers: a pending one is
    // dropped, a held one keeps its log held for its minute without a note.
    void aSwitchLeavesNoLockNoteOnTheNewAccounts() {
        // A fixed clock at noon makes the lock times and their one-minute hold predictable.
        const TDateTime noon = Today() + EncodeTime(12, 0, 0);
        AppDataFolder appData;
        appData.AddAccount("alice", nullptr);  // no Log.txt yet: its lock fails
        appData.AddAccount("bob");
        QTemporaryDir elsewhere;
        for (const char* name : {"carol", "dave"}) {
            std::filesystem::create_directories(std::filesystem::path(elsewhere.path().toStdString()) / name);
        }
        Window window;
        window.main->setClock([noon] { return noon; });
        BlockFileTable& locks = window.main->blockFiles();
        const std::filesystem::path aliceLog = appData.AccountsDir() / "alice" / "Log.txt";
        const std::filesystem::path bobLog = appData.AccountsDir() / "bob" / "Log.txt";
        // The test reads alice's entry at index 1 of the lock table and bob's at index 2.
        locks.Add(aliceLog, noon, window.main->getAccIdByName("alice"));
        locks.Add(bobLog, noon, window.main->getAccIdByName("bob"));
        window.main->Timer2Timer();
        // alice's lock cannot be taken without a Log.txt, so it waits as Pending; bob's log exists
        // and is Held.
        QVERIFY(locks[1].state == BlockState::Pending);
        QVERIFY(locks[2].state == BlockState::Held);
        QVERIFY(!Item(*window.main, "alice")->toolTip().isEmpty());
        QVERIFY(!Item(*window.main, "bob")->toolTip().isEmpty());

        Answer({FileDialogSeam::FolderAnswer::Folder, elsewhere.path()});
        Find<QAction>(window.main.get(), "mAccountsDir")->trigger();
        QCOMPARE(Captions(*window.main), (QStringList{"carol", "dave"}));
        // alice's log now exists, so if her pending entry were still live the next tick could take
        // it. Released shows the entry was dropped at the switch instead.
        std::ofstream(aliceLog) << "";  // alice's lock could be taken now
        window.main->Timer2Timer();
        QVERIFY(locks[1].state == BlockState::Released);
        QVERIFY(locks[2].state == BlockState::Held);
        std::error_code error;
        // The shared write fails while bob's log is still held, so a failure here is the expected
        // result.
        QVERIFY2(!platform::AppendSharedWrite(bobLog, "x", error), "the held log was let go at the switch");
        // carol and dave, who now hold the old numbers, must carry no lock note.
        QCOMPARE(ToolTips(*window.main), (QStringList{QString(), QString()}));

        // The clock moves to 12:01:01, past bob's held minute, so the next tick lets his log go.
        window.main->setClock([noon] { return noon + EncodeTime(0, 1, 1); });
        window.main->Timer2Timer();
        QVERIFY(locks[2].state == BlockState::Released);
        // Once the hold has been let go, the same write succeeds, and the tooltips stay empty.
        QVERIFY2(platform::AppendSharedWrite(bobLog, "x", error), "the held log was not let go at its time");
        QCOMPARE(ToolTips(*window.main), (QStringList{QString(), QString()}));
    }
};

MARLOX_GUI_TEST(AccountsFolderTest)

}  // namespace marlox::guitest

#include "AccountsFolderTest.moc"
