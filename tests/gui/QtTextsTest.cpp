// Qt's own texts in the program's language: the file dialog, the buttons of
// message boxes and the calendar speak Russian.
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "GuiTestSupport.h"
#include "QtTextsInRussian.h"

namespace marlox::guitest {

namespace {

// The Cancel text that a fresh button box gets under whatever translation is installed when this
// is called.
QString CancelText() {
    const QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

}  // namespace

class QtTextsTest : public QObject {
    Q_OBJECT
private slots:
    void qtsOwnTextsAreRussian() {
        const QtTextsInRussian russian;
        // QtTextsInRussian installs the translation for as long as it lives; without Qt's Russian
        // files the test stops here with this message instead of failing on a text.
        QVERIFY2(russian.translationLoaded(), "Qt's Russian translation (qt6-translations-l10n) is not installed");

        const QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Сохранить"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));

        QFileDialog dialog;
        // Qt's own dialog is forced, so its labels and not the platform's are checked.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(Find<QLabel>(&dialog, "fileNameLabel")->text(), QStringLiteral("&Имя файла:"));

        QCalendarWidget calendar;
        // A January date makes the month button show the month's name, and the Russian locale
        // starts the week on Monday.
        calendar.setSelectedDate(QDate(2024, 1, 10));
        QCOMPARE(Find<QToolButton>(&calendar, "qt_calendar_monthbutton")->text(), QStringLiteral("январь"));
        QCOMPARE(calendar.firstDayOfWeek(), Qt::Monday);
    }

    void theTextsBeforeComeBackAfterwards() {
        const QString before = CancelText();
        const QLocale localeBefore;
        { const QtTextsInRussian russian; }
        QCOMPARE(CancelText(), before);
        QCOMPARE(QLocale(), localeBefore);
    }
};

MARLOX_GUI_TEST(QtTextsTest)

}  // namespace marlox::guitest

#include "QtTextsTest.moc"
