// The chart of the period under the grid: it follows the table on screen,
// its limit lines follow the limit fields, it saves itself as a PNG, and the
// choice to show it is kept.
#include <QAbstractItemModel>
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "DateBridge.h"
#include "FileDialogSeam.h"
#include "GuiTestSupport.h"
#include "MessageBoxSeam.h"
#include "loader/LoaderCoordinator.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

QChartView* ChartView(TfMain& window) { return Find<QChartView>(&window, "chartPeriod"); }

// Returns the chart's first bar series, or null when the chart draws lines instead of bars.
QBarSeries* Bars(TfMain& window) {
    for (QAbstractSeries* series : ChartView(window)->chart()->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(series)) return bars;
    }
    return nullptr;
}

// The values of the series of one kind ("Подписки"...), bars or line.
QList<qreal> Values(TfMain& window, const QString& name) {
    // When bars exist, only the bar sets are searched, by label. A name with no matching set
    // returns an empty list without looking at the lines. With no bars, the line series are
    // searched by name and their y values are returned.
    if (QBarSeries* bars = Bars(window)) {
        for (QBarSet* set : bars->barSets()) {
            if (set->label() != name) continue;
            QList<qreal> values;
            for (int i = 0; i < set->count(); ++i) values.append(set->at(i));
            return values;
        }
        return {};
    }
    for (QAbstractSeries* series : ChartView(window)->chart()->series()) {
        auto* line = qobject_cast<QLineSeries*>(series);
        if (!line || line->name() != name) continue;
        QList<qreal> values;
        for (const QPointF& point : line->points()) values.append(point.y());
        return values;
    }
    return {};
}

// The heights of a limit line's ends; empty when there is no line.
QList<qreal> LimitLine(TfMain& window, const char* name) {
    // Every series with this object name is read; the cast takes such a series to be a line
    // series.
    QList<qreal> heights;
    for (QAbstractSeries* series : ChartView(window)->chart()->series()) {
        if (series->objectName() != QLatin1String(name)) continue;
        for (const QPointF& point : static_cast<QLineSeries*>(series)->points()) heights.append(point.y());
    }
    return heights;
}

// The grid's column of one kind, oldest day first, as the chart runs.
QList<qreal> GridColumn(TfMain& window, int column) {
    const QAbstractItemModel* days = Find<QTableView>(&window, "gridMain")->model();
    QList<qreal> values;
    // Rows are read from the bottom up, so the values come out in the chart's oldest-first order.
    // Each cell's text is turned into a number.
    for (int row = days->rowCount() - 1; row >= 0; --row) values.append(Cell(days, row, column).toDouble());
    return values;
}

void Load(Window& window, TDateTime begin, TDateTime end) {
    // Both dates are set before the click, so the single load it starts reads exactly this period.
    Find<QDateEdit>(window.main.get(), "dBegin")->setDate(ToQDate(begin));
    Find<QDateEdit>(window.main.get(), "dEnd")->setDate(ToQDate(end));
    // The spy is made before the click, so the load's finished signal cannot be missed.
    QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
    ClickAccount(*window.main, "alice");
    QTRY_COMPARE(finished.count(), 1);
}

void ShowChart(TfMain& window) {
    QAction* item = Find<QAction>(&window, "mChart");
    // trigger toggles a checkable action, so it is pressed only when the chart is off; calling
    // ShowChart twice keeps it shown.
    if (!item->isChecked()) item->trigger();
}

// These are the series labels the chart uses for follows, unfollows and likes.
const QString kFollows = QStringLiteral("Подписки");
const QString kUnfollows = QStringLiteral("Отписки");
const QString kLikes = QStringLiteral("Лайки");

}  // namespace

class ChartTest : public QObject {
    Q_OBJECT
private slots:
    // Clears both the save dialog's and the message box's scripted answers.
    void cleanup() {
        FileDialogSeam::SetSaveHandler({});
        MessageBoxSeam::SetHandler({});
    }

    void hiddenAtFirstAndToggledFromTheViewMenuAndTheGridMenu() {
        AppDataFolder appData;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QChartView* view = ChartView(*window.main);
        QAction* item = Find<QAction>(window.main.get(), "mChart");
        QVERIFY(view && item);
        QCOMPARE(item->text(), QStringLiteral("График"));
        QVERIFY(item->isCheckable());
        QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        QVERIFY(!view->isVisible());

        QMenu* viewMenu = Find<QMenu>(window.main.get(), "mView");
        QVERIFY(viewMenu);
        QCOMPARE(viewMenu->title(), QStringLiteral("Вид"));
        QVERIFY(viewMenu->actions().contains(item));
        QVERIFY(Find<QMenu>(window.main.get(), "PopupMenu2")->actions().contains(item));
        const QList<QAction*> bar = Find<QMenuBar>(window.main.get(), "MainMenu1")->actions();
        const auto at = [&bar, &window](const char* menu) {
            // Gives the menu's position in the menu bar, or -1 if the menu is not there.
            return bar.indexOf(Find<QMenu>(window.main.get(), menu)->menuAction());
        };
        QVERIFY(at("mFile") < at("mView"));
        // "Вид" must sit directly before "Справка" in the menu bar.
        QCOMPARE(at("mView") + 1, at("mHelp"));

        QTest::keyClick(window.main.get(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(item->isChecked());
        QVERIFY(view->isVisible());
        item->trigger();
        QVERIFY(!view->isVisible());
    }

    void barsFollowTheRowsOfTheTable() {
        const TDateTime today = Today();
        AppDataFolder appData;
        // The three numbers per day read as follows, unfollows and likes: today-3 is 2,1,0,
        // today-2 is all zero, today-1 is 5,0,3 and today is 1,2,3. The all-zero day is left out
        // at first, so each series has three values.
        appData.AddAccount("alice", DayOfLog(today - 3, 2, 1, 0) + DayOfLog(today - 2, 0, 0, 0) +
                                        DayOfLog(today - 1, 5, 0, 3) + DayOfLog(today, 1, 2, 3));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        ShowChart(*window.main);
        Load(window, today - 3, today);

        QVERIFY(Bars(*window.main));
        QCOMPARE(Values(*window.main, kFollows), (QList<qreal>{2, 5, 1}));
        QCOMPARE(Values(*window.main, kUnfollows), (QList<qreal>{1, 0, 2}));
        QCOMPARE(Values(*window.main, kLikes), (QList<qreal>{0, 3, 3}));
        QCOMPARE(Values(*window.main, kFollows), GridColumn(*window.main, 1));

        // The day filter applies to the chart as to the grid.
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        // Unchecking cbEmpty starts a new read that brings back the zero day as a 0 in the chart,
        // just as the grid gets its row.
        Find<QCheckBox>(window.main.get(), "cbEmpty")->setChecked(false);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(Values(*window.main, kFollows), (QList<qreal>{2, 0, 5, 1}));
        QCOMPARE(Values(*window.main, kLikes), GridColumn(*window.main, 3));
    }

    void moreThanTwoMonthsAreLines() {
        const TDateTime today = Today();
        std::string log;
        // Seventy days, today-69 to today; each day has 1 + day % 4 follows. The oldest day, 69,
        // gives 1 + 1 = 2, and today gives 1.
        for (int day = 69; day >= 0; --day) log += DayOfLog(today - day, 1 + day % 4, day % 2, 0);
        AppDataFolder appData;
        appData.AddAccount("alice", log);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        ShowChart(*window.main);
        Load(window, today - 69, today);

        // A period this long is drawn with line series, so there is no bar series at all.
        QVERIFY(!Bars(*window.main));
        const QList<qreal> follows = Values(*window.main, kFollows);
        QCOMPARE(follows.size(), 70);
        QCOMPARE(follows, GridColumn(*window.main, 1));
        QCOMPARE(follows.front(), 1.0 + 69 % 4);
        QCOMPARE(follows.back(), 1.0);
        QCOMPARE(Values(*window.main, kUnfollows), GridColumn(*window.main, 2));
    }

    void todayAloneShowsItsHours() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today - 1, 9, 0, 0) + DayOfLog(today, 4, 0, 1));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        ShowChart(*window.main);
        Load(window, today, today);
        // The hours the last record carries, as a read leaves them.
        window.accounts[0].lastDayHours.Set(0, ActionKind::Follow, 4);
        window.accounts[0].lastDayHours.Set(23, ActionKind::Like, 1);
        window.main->ShowEvents(0);

        QCOMPARE(ChartView(*window.main)->chart()->title(), QStringLiteral("Сегодня по часам"));
        const QList<qreal> follows = Values(*window.main, kFollows);
        // The hour view has one value for each of the 24 hours.
        QCOMPARE(follows.size(), 24);
        QCOMPARE(follows.front(), 4.0);
        QCOMPARE(Values(*window.main, kLikes).back(), 1.0);
        // No hourly limit is on: no limit line is drawn over the hours.
        QVERIFY(LimitLine(*window.main, "limitLine1").isEmpty());

        // Yesterday alone is not the last record: one day, no title.
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        Find<QDateEdit>(window.main.get(), "dBegin")->setDate(ToQDate(today - 1));
        Find<QDateEdit>(window.main.get(), "dEnd")->setDate(ToQDate(today - 1));
        // btnRefreshClick starts the read of the new period, and QTRY_COMPARE below waits for it
        // to finish.
        window.main->btnRefreshClick();
        QTRY_COMPARE(finished.count(), 1);
        // Yesterday's record shows as its one day, with 9 follows.
        QCOMPARE(Values(*window.main, kFollows), QList<qreal>{9});
        QCOMPARE(ChartView(*window.main)->chart()->title(), QString());
    }

    void limitLinesMoveWithTheLimitFields() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today - 1, 3, 1, 1) + DayOfLog(today, 2, 1, 1));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        ShowChart(*window.main);
        Load(window, today - 1, today);

        // With two days there are two points per limit line, both at the default height of 1000.
        QCOMPARE(LimitLine(*window.main, "limitLine1"), (QList<qreal>{1000, 1000}));
        QCOMPARE(LimitLine(*window.main, "limitLine3"), (QList<qreal>{1000, 1000}));
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        Find<QSpinBox>(window.main.get(), "se1")->setValue(250);
        // se1 and se3 move limitLine1 and limitLine3; limitLine2 stays at 1000 because se2 is not
        // touched.
        Find<QSpinBox>(window.main.get(), "se3")->setValue(2);
        QCOMPARE(LimitLine(*window.main, "limitLine1"), (QList<qreal>{250, 250}));
        QCOMPARE(LimitLine(*window.main, "limitLine2"), (QList<qreal>{1000, 1000}));
        QCOMPARE(LimitLine(*window.main, "limitLine3"), (QList<qreal>{2, 2}));
        // Moved without a read, and the counts stay.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(Values(*window.main, kFollows), (QList<qreal>{3, 2}));
    }

    void savesAPngThroughTheSaveDialog() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today - 1, 3, 1, 1) + DayOfLog(today, 2, 1, 1));
        QTemporaryDir target;
        const QString file = target.filePath(QStringLiteral("chart.png"));
        {
            // A file already at the target shows that the save replaces it, the replacing having
            // been allowed by the dialog.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older file the user chose to replace");
        }
        Window window;
        QVERIFY(ShowWindow(*window.main));
        ShowChart(*window.main);
        Load(window, today - 1, today);
        QList<FileDialogSeam::SaveRequest> asked;
        // The handler records every request and answers with the target path.
        FileDialogSeam::SetSaveHandler([&](QWidget*, const FileDialogSeam::SaveRequest& request) {
            asked.append(request);
            return file;
        });

        QAction* save = Find<QAction>(window.main.get(), "mChartSave");
        QCOMPARE(save->text(), QStringLiteral("Сохранить как изображение..."));
        QVERIFY(Find<QMenu>(window.main.get(), "PopupMenuChart")->actions().contains(save));
        save->trigger();

        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.front().nameFilters, QStringList{QStringLiteral("PNG-файл (*.png)")});
        QCOMPARE(asked.front().defaultSuffix, QStringLiteral("png"));
        // The dialog is asked to confirm before it overwrites a file.
        QVERIFY(asked.front().confirmOverwrite);
        QImage image;
        QVERIFY(image.load(file, "PNG"));
        const QSize shown = ChartView(*window.main)->size();
        // The image is the view's size times its device pixel ratio, so it matches the view's
        // pixels on screen.
        QCOMPARE(image.size(), shown * ChartView(*window.main)->devicePixelRatio());
        // Only chart.png is left in the folder, which also means no other file was left behind by
        // the save.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("chart.png")});
    }

    void aCancelledOrRefusedSaveLeavesNoFile() {
        AppDataFolder appData;
        QTemporaryDir target;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        ShowChart(*window.main);
        QStringList errors;
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box& box) { errors.append(box.text); });

        // An empty answer counts as a cancel: nothing is written and no message is shown.
        FileDialogSeam::SetSaveHandler([](QWidget*, const FileDialogSeam::SaveRequest&) { return QString(); });
        Find<QAction>(window.main.get(), "mChartSave")->trigger();
        QVERIFY(errors.isEmpty());

        const QString missing = target.filePath(QStringLiteral("no such folder/chart.png"));
        // A path inside a folder that does not exist must give exactly one message, starting with
        // "Unable to write to " and the path, and no file or folder is made.
        FileDialogSeam::SetSaveHandler([&](QWidget*, const FileDialogSeam::SaveRequest&) { return missing; });
        Find<QAction>(window.main.get(), "mChartSave")->trigger();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.front().startsWith(QStringLiteral("Unable to write to ") + missing),
                 qPrintable(errors.front()));
        QVERIFY(QDir(target.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void theChoiceIsKeptInTheSettingsFile() {
        AppDataFolder appData;
        {
            Window window;
            QVERIFY(ShowWindow(*window.main));
        }
        // A window that never showed the chart writes no Chart key at all.
        QVERIFY(appData.ReadSettings().find("Chart") == std::string::npos);
        {
            Window window;
            QVERIFY(ShowWindow(*window.main));
            ShowChart(*window.main);
        }
        // The key is written when the window closes; the third window then starts with the chart
        // checked and visible.
        QVERIFY(appData.ReadSettings().find("Chart=1") != std::string::npos);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QVERIFY(Find<QAction>(window.main.get(), "mChart")->isChecked());
        QVERIFY(ChartView(*window.main)->isVisible());
    }
};

MARLOX_GUI_TEST(ChartTest)

}  // namespace marlox::guitest

#include "ChartTest.moc"
