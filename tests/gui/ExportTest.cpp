// "Сохранить в файл" from the main menu and the grid's menu, through the
// file-dialog seam.
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "DateBridge.h"
#include "FileDialogSeam.h"
#include "GuiTestSupport.h"
#include "MessageBoxSeam.h"
#include "loader/LoaderCoordinator.h"
#include "platform/platform.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// UTF-8 text in the code page the export writes.
std::string InSystemCodePage(const QString& text) {
    // Encodes the text one code point at a time. A character the code page yields no bytes for is
    // replaced by its DefaultChar.
    const platform::CodePage& codePage = platform::SystemCodePage();
    std::string bytes;
    for (const char32_t ch : text.toStdU32String()) {
        const std::string encoded = codePage.EncodeChar(ch);
        bytes += encoded.empty() ? codePage.DefaultChar() : encoded;
    }
    return bytes;
}

// Reads in binary mode so the "\r\n" endings stay as written. A file that cannot be opened reads
// as an empty string.
std::string ReadAll(const QString& file) {
    std::ifstream in(file.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The user's documents folder, as the desktop's user-dirs.dirs names it
// below $XDG_CONFIG_HOME.
void SetDocumentsFolder(const AppDataFolder& appData, const QString& folder) {
    // Each call overwrites the file with a single line, and the folder is written inside the
    // quotes exactly as given.
    std::ofstream dirs(appData.Path() / "user-dirs.dirs");
    dirs << "XDG_DOCUMENTS_DIR=\"" << folder.toStdString() << "\"\n";
}

// A date of the grid as a file name holds it: "/" is no character of one.
QString DateInFileName(TDateTime day) { return DateText(day).replace(QLatin1Char('/'), QLatin1Char('.')); }

void LoadAlice(Window& window) {
    // The spy is made before the click, and the helper waits for exactly one finished load.
    QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
    ClickAccount(*window.main, "alice");
    QTRY_COMPARE(finished.count(), 1);
}

}  // namespace

// cleanup runs after each test function. It clears both seams, so no handler that captured a
// finished test's locals can run again.
class ExportTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        FileDialogSeam::SetSaveHandler({});
        MessageBoxSeam::SetHandler({});
    }

    void bothMenuItemsWriteTheTableOnScreen_data() {
        QTest::addColumn<QString>("item");
        // "N4" is the main menu's item and "N7" the grid menu's; both must behave the same.
        QTest::newRow("main menu") << "N4";
        QTest::newRow("grid menu") << "N7";
    }
    void bothMenuItemsWriteTheTableOnScreen() {
        QFETCH(QString, item);
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today, 3, 0, 1));
        QTemporaryDir target;
        const QString file = target.filePath(QStringLiteral("days.txt"));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        LoadAlice(window);
        QList<FileDialogSeam::SaveRequest> asked;
        // Records every request and answers with the file as if the user had chosen it.
        FileDialogSeam::SetSaveHandler([&](QWidget*, const FileDialogSeam::SaveRequest& request) {
            asked.append(request);
            return file;
        });

        window.main->findChild<QAction*>(item)->trigger();

        // One trigger opens one dialog. That dialog offers the TXT and CSV filters, adds "txt"
        // when no suffix is typed, and asks before overwriting.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.front().nameFilters,
                 (QStringList{QStringLiteral("TXT-файл (*.txt)"), QStringLiteral("CSV-файл (*.csv)")}));
        QCOMPARE(asked.front().defaultSuffix, QStringLiteral("txt"));
        QVERIFY(asked.front().confirmOverwrite);
        // The expected contents are semicolon-separated: a header, one day and the "Итого" row,
        // each line ending in CRLF, with the whole text in the system code page.
        const std::string expected =
            InSystemCodePage(QStringLiteral("Дата;Подписки;Отписки;Лайки\r\n") + DateText(today) +
                             QStringLiteral(";3;0;1\r\n") + QStringLiteral("Итого;3;0;1\r\n"));
        QCOMPARE(ReadAll(file), expected);
    }

    // Loading yesterday and today makes the suggested name "alice <first day>-<last day>.txt",
    // with "/" turned into ".". The first suggestion lies in the documents folder. Because the
    // handler saves to mine.txt elsewhere, the second suggestion keeps the same name but moves to
    // that folder.
    void theDialogSuggestsTheTableInDocumentsThenInTheFolderLastUsed() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today - 1, 1, 0, 0) + DayOfLog(today, 3, 0, 1));
        QTemporaryDir documents, elsewhere;
        SetDocumentsFolder(appData, documents.path());
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        Find<QDateEdit>(window.main.get(), "dBegin")->setDate(ToQDate(today - 1));
        ClickAccount(*window.main, "alice");
        QTRY_COMPARE(finished.count(), 1);
        const QString name = "alice " + DateInFileName(today - 1) + "-" + DateInFileName(today) + ".txt";
        QStringList suggested;
        FileDialogSeam::SetSaveHandler([&](QWidget*, const FileDialogSeam::SaveRequest& request) {
            suggested.append(request.suggestedFile);
            return QDir(elsewhere.path()).filePath(QStringLiteral("mine.txt"));
        });

        auto* save = window.main->findChild<QAction*>(QStringLiteral("N4"));
        save->trigger();
        save->trigger();

        QCOMPARE(suggested,
                 (QStringList{QDir(documents.path()).filePath(name), QDir(elsewhere.path()).filePath(name)}));
        QVERIFY(QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("mine.txt"))));
    }

    void theRealDialogOpensAtTheSuggestion() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 3, 0, 1));
        QTemporaryDir documents;
        SetDocumentsFolder(appData, documents.path());
        Window window;
        QVERIFY(ShowWindow(*window.main));
        LoadAlice(window);
        QString folder;
        QStringList chosen;
        // A zero-time single shot fires once events are processed, which happens inside the modal
        // dialog's own loop, so the dialog is by then the active modal widget. Rejecting it writes
        // nothing. If no dialog is found, folder stays empty and the comparison fails.
        QTimer::singleShot(0, window.main.get(), [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            folder = dialog->directory().absolutePath();
            chosen = dialog->selectedFiles();
            dialog->reject();
        });

        window.main->findChild<QAction*>(QStringLiteral("N4"))->trigger();

        const QString name = "alice " + DateInFileName(Today()) + "-" + DateInFileName(Today()) + ".txt";
        QCOMPARE(folder, QDir(documents.path()).absolutePath());
        QCOMPARE(chosen, QStringList{QDir(documents.path()).filePath(name)});
        QVERIFY(QDir(documents.path()).isEmpty());
    }

    // The window is never shown and no account is clicked, so no day is in the grid, and
    // triggering the item must not open the dialog.
    void nothingWithoutADayShown() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 3, 0, 1));
        Window window;
        int asked = 0;
        FileDialogSeam::SetSaveHandler([&](QWidget*, const FileDialogSeam::SaveRequest&) {
            ++asked;
            return QString();
        });
        window.main->findChild<QAction*>(QStringLiteral("N4"))->trigger();
        QCOMPARE(asked, 0);
    }

    // An empty string from the handler stands for Cancel: no box is shown and the target folder
    // stays empty.
    void cancelWritesNothing() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 3, 0, 1));
        QTemporaryDir target;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        LoadAlice(window);
        int asked = 0;
        FileDialogSeam::SetSaveHandler([&](QWidget*, const FileDialogSeam::SaveRequest&) {
            ++asked;
            return QString();
        });
        int boxes = 0;
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box&) { ++boxes; });
        window.main->findChild<QAction*>(QStringLiteral("N4"))->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(boxes, 0);
        QVERIFY(QDir(target.path()).isEmpty());
    }

    // The chosen path lies in a subfolder that does not exist, so the write fails. This yields
    // exactly one Error box with text, and the check on the empty target shows the subfolder is
    // not created either.
    void failureIsShownAsAnError() {
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(Today(), 3, 0, 1));
        QTemporaryDir target;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        LoadAlice(window);
        FileDialogSeam::SetSaveHandler([&](QWidget*, const FileDialogSeam::SaveRequest&) {
            return target.filePath(QStringLiteral("missing/days.txt"));
        });
        QList<MessageBoxSeam::Box> boxes;
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box& box) { boxes.append(box); });
        window.main->findChild<QAction*>(QStringLiteral("N4"))->trigger();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front().kind, MessageBoxSeam::Kind::Error);
        QVERIFY(!boxes.front().text.isEmpty());
        QVERIFY(QDir(target.path()).isEmpty());
    }
};

MARLOX_GUI_TEST(ExportTest)

}  // namespace marlox::guitest

#include "ExportTest.moc"
