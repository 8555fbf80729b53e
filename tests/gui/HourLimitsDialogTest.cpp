// "Лимиты в час": the item in "Файл", the dialog's fields, OK and Cancel, and
// the values kept in the settings file.
#include <QAction>
#include <QChartView>
#include <QDialog>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "GuiTestSupport.h"
#include "shell/Settings.h"
#include "uHourLimits.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// -1 lies below each field's minimum of 0 and false means not opened, so defaults that come back
// unchanged mean the queued lambda never ran.
struct Fields {
    bool openedModally = false;
    int follows = -1, unfollows = -1, likes = -1;
};

// Opens the dialog from its menu item; `act` runs on it while it is open and
// closes it. Gives what the fields showed on opening.
Fields RunDialog(TfMain& window, const std::function<void(TfHourLimits&)>& act) {
    auto* dialog = Find<TfHourLimits>(&window, "TfHourLimits");
    Fields shown;
    // Zero-delay call that runs inside the event loop the open dialog spins; when trigger()
    // returns, act has already closed the dialog and shown has been filled. If the dialog opened
    // without a loop of its own, trigger() would return first and shown would come back with its
    // defaults, with openedModally false.
    QTimer::singleShot(0, dialog, [&] {
        shown = {dialog->isVisible() && dialog->isModal(), Find<QSpinBox>(dialog, "seHour1")->value(),
                 Find<QSpinBox>(dialog, "seHour2")->value(), Find<QSpinBox>(dialog, "seHour3")->value()};
        act(*dialog);
    });
    Find<QAction>(&window, "mHourLimits")->trigger();
    return shown;
}

// setValue keeps to the spin box's range, so a value above its maximum would be clamped.
void Type(TfHourLimits& dialog, const char* field, int value) { Find<QSpinBox>(&dialog, field)->setValue(value); }

}  // namespace

class HourLimitsDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The item's place is checked by position in the File menu's action list: N4 must come earlier
    // and N8 must come directly after it.
    void itemSitsAboveTheFirstSeparatorOfFile() {
        AppDataFolder appData;
        Window window;
        QAction* item = Find<QAction>(window.main.get(), "mHourLimits");
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Лимиты в час..."));
        const QList<QAction*> file = Find<QMenu>(window.main.get(), "mFile")->actions();
        const qsizetype at = file.indexOf(item);
        // Between N4 and N8, the last item above the separator.
        QVERIFY(file.indexOf(Find<QAction>(window.main.get(), "N4")) < at);
        QCOMPARE(file[at + 1], Find<QAction>(window.main.get(), "N8"));
        auto* dialog = Find<TfHourLimits>(window.main.get(), "TfHourLimits");
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Лимиты в час"));
        for (const char* name : {"seHour1", "seHour2", "seHour3"}) {
            auto* field = Find<QSpinBox>(dialog, name);
            QVERIFY2(field, name);
            QCOMPARE(field->minimum(), 0);
            QCOMPARE(field->value(), 0);
        }
    }

    // Three stages: one window accepts and then cancels, the file is read only after the inner
    // block has destroyed that window, and a second window built on the same folder shows the
    // values again.
    void okKeepsCancelDropsAndTheFileRoundTrips() {
        AppDataFolder appData;
        {
            Window window;
            QVERIFY(ShowWindow(*window.main));
            const Fields first = RunDialog(*window.main, [](TfHourLimits& dialog) {
                Type(dialog, "seHour1", 30);
                Type(dialog, "seHour3", 120);
                Find<QPushButton>(&dialog, "OKBtn")->click();
            });
            QVERIFY(first.openedModally);
            QCOMPARE(first.follows, 0);
            const Fields typedThenCancelled = RunDialog(*window.main, [](TfHourLimits& dialog) {
                Type(dialog, "seHour1", 99);
                Find<QPushButton>(&dialog, "CancelBtn")->click();
            });
            QVERIFY(typedThenCancelled.openedModally);
            // Cancelling after typing 99 leaves the accepted 30 in place; this second opening
            // shows 30 and 120 from the first OK.
            QCOMPARE(typedThenCancelled.follows, 30);
            QCOMPARE(typedThenCancelled.likes, 120);
            const HourlyLimits kept = Find<TfHourLimits>(window.main.get(), "TfHourLimits")->limits();
            QCOMPARE(kept, (HourlyLimits{30, 0, 120}));
        }
        const std::string written = appData.ReadSettings();
        QVERIFY2(written.find("HourAdd=30") != std::string::npos, written.c_str());
        QVERIFY2(written.find("HourLike=120") != std::string::npos, written.c_str());
        // An unfollow limit of 0 writes no HourDel key at all.
        QVERIFY2(written.find("HourDel") == std::string::npos, written.c_str());
        // The cast takes the HourlyLimits part of what LoadSettings returns so that it compares
        // with the three-value literal.
        QCOMPARE(static_cast<const HourlyLimits&>(LoadSettings(appData.SettingsFile())), (HourlyLimits{30, 0, 120}));

        Window window;
        QVERIFY(ShowWindow(*window.main));
        const Fields reopened =
            RunDialog(*window.main, [](TfHourLimits& dialog) { Find<QPushButton>(&dialog, "CancelBtn")->click(); });
        QVERIFY(reopened.openedModally);
        QCOMPARE(reopened.follows, 30);
        QCOMPARE(reopened.unfollows, 0);
        QCOMPARE(reopened.likes, 120);
    }

    void aHandWrittenNegativeLimitIsOff() {
        AppDataFolder appData;
        // Hand-written keys: -5 for follows and the hex form 0x1E for unfollows; likes are absent.
        // The expected {0, 30, 0} reads the negative value as off, parses the hex as 30 and leaves
        // the missing key at 0.
        appData.WriteSettings("[Limits]\r\nHourAdd=-5\r\nHourDel=0x1E\r\n");
        Window window;
        QCOMPARE(Find<TfHourLimits>(window.main.get(), "TfHourLimits")->limits(), (HourlyLimits{0, 30, 0}));
    }

    void theHoursChartDrawsTheHourlyLimitsOnceAccepted() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today, 3, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        Find<QAction>(window.main.get(), "mChart")->trigger();
        ClickAccount(*window.main, "alice");
        auto* chart = Find<QChartView>(window.main.get(), "chartPeriod")->chart();
        QTRY_COMPARE(chart->title(), QStringLiteral("Сегодня по часам"));
        // Collects the y of every point in the series named limitLine1; with no such series the
        // list is empty, as it is before any limit is set.
        const auto limitLine = [chart] {
            QList<qreal> heights;
            for (QAbstractSeries* series : chart->series()) {
                if (series->objectName() != QLatin1String("limitLine1")) continue;
                for (const QPointF& point : static_cast<QLineSeries*>(series)->points()) heights.append(point.y());
            }
            return heights;
        };
        QVERIFY(limitLine().isEmpty());
        QVERIFY(RunDialog(*window.main, [](TfHourLimits& dialog) {
                    Type(dialog, "seHour1", 30);
                    Find<QPushButton>(&dialog, "OKBtn")->click();
                }).openedModally);
        // Two points at height 30: the line across the chart is drawn at the accepted limit as
        // soon as OK is pressed, with no further click.
        QCOMPARE(limitLine(), (QList<qreal>{30, 30}));
    }
};

MARLOX_GUI_TEST(HourLimitsDialogTest)

}  // namespace marlox::guitest

#include "HourLimitsDialogTest.moc"
