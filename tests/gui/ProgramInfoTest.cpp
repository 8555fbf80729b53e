// "marlox --help" and "marlox --version", and the manual page marlox(1) that
// lists the same options.
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <sstream>
#include <vector>

#include "GuiTestSupport.h"
#include "ProgramInfo.h"

namespace marlox::guitest {

class ProgramInfoTest : public QObject {
    Q_OBJECT
private slots:
    // Each row hands AnswerInfoRequest the arguments exactly as listed, with no program name in
    // front, and gives the text it must print; an empty text means the request goes unanswered and
    // nothing is printed.
    void answersOnlyTheHelpAndTheVersion_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("printed");  // empty: the window opens
        const QString usage = QString::fromStdString(ProgramUsage());
        QTest::newRow("none") << QStringList{} << QString();
        // Options that Qt takes for itself are not a request for information, so nothing is
        // printed for them.
        QTest::newRow("Qt's own options") << QStringList{"-platform", "offscreen"} << QString();
        QTest::newRow("--version") << QStringList{"--version"} << QStringLiteral("marlox " MARLOX_VERSION "\n");
        QTest::newRow("--help") << QStringList{"--help"} << usage;
        QTest::newRow("-h") << QStringList{"-h"} << usage;
        // --version still counts when it comes after Qt's options and their values.
        QTest::newRow("after Qt's options")
            << QStringList{"-style", "fusion", "--version"} << QStringLiteral("marlox " MARLOX_VERSION "\n");
    }
    void answersOnlyTheHelpAndTheVersion() {
        QFETCH(QStringList, args);
        QFETCH(QString, printed);
        std::vector<QByteArray> bytes;
        // bytes owns the UTF-8 text that argv points into, so it has to live until the call below
        // returns.
        for (const QString& arg : args) bytes.push_back(arg.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& arg : bytes) argv.push_back(arg.data());
        std::ostringstream out;

        // answered holds an exit status when the arguments asked for help or the version, and
        // nothing otherwise.
        const std::optional<int> answered = AnswerInfoRequest(argv, out);

        // The call answers exactly when something is expected in print, and every answer exits
        // with 0.
        QCOMPARE(answered.has_value(), !printed.isEmpty());
        if (answered) QCOMPARE(*answered, 0);
        QCOMPARE(QString::fromStdString(out.str()), printed);
    }

    void theManualPageListsTheOptionsOfTheHelp() {
        QFile page(QStringLiteral(MARLOX_MAN_PAGE));
        QVERIFY2(page.open(QIODevice::ReadOnly), MARLOX_MAN_PAGE);
        // roff writes a hyphen as \-, so the escapes are undone before the option names are
        // compared with the help text.
        const QString roff = QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        const qsizetype begin = roff.indexOf(QStringLiteral("\n.SH OPTIONS\n"));
        QVERIFY(begin >= 0);
        // The section runs from its .SH OPTIONS line up to the next .SH heading; if none follows,
        // indexOf gives -1, the length turns negative and mid takes the rest of the page.
        const QString section = roff.mid(begin + 1, roff.indexOf(QStringLiteral("\n.SH "), begin + 1) - begin);

        // names gathers the first capture of every match and sorts them, so the help and the page
        // may list the options in different orders.
        const auto names = [](const QString& text, const QString& pattern) {
            QStringList found;
            const QRegularExpression option(pattern, QRegularExpression::MultilineOption);
            for (auto match = option.globalMatch(text); match.hasNext();) found.append(match.next().captured(1));
            found.sort();
            return found;
        };
        // In the help an option opens a line after two spaces; a non-empty list keeps two empty
        // lists from passing as equal.
        const QStringList inHelp = names(QString::fromStdString(ProgramUsage()), QStringLiteral("^  (--[a-z-]+)"));
        QVERIFY(!inHelp.isEmpty());
        // In the page each option stands alone on a .B line.
        QCOMPARE(names(section, QStringLiteral("^\\.B (--[a-z-]+)$")), inHelp);
    }
};

MARLOX_GUI_TEST(ProgramInfoTest)

}  // namespace marlox::guitest

#include "ProgramInfoTest.moc"
