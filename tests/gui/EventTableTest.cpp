// The event table and what shapes it: presets, dates, day filter, limits and
// their colours, the activity line, the totals row that stays in view.
#include <QBrush>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <limits>

#include "DateBridge.h"
#include "GuiTestSupport.h"
#include "loader/LoaderCoordinator.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// Tags count from 0 but the buttons' object names count from 1, so tag 0 finds "AdvToolButton1"
// and tag 6, the custom range, finds "AdvToolButton7".
QPushButton* Preset(TfMain& window, int tag) {
    const QByteArray name = "AdvToolButton" + QByteArray::number(tag + 1);
    return Find<QPushButton>(&window, name.constData());
}

// Reads the brush the model gives a cell through Qt::ForegroundRole. A cell with no brush yields
// an invalid QColor, so comparing with QColor() means the cell keeps the view's default text
// colour.
QColor Foreground(const QAbstractItemModel* model, int row, int column) {
    const QVariant brush = model->data(model->index(row, column), Qt::ForegroundRole);
    return brush.isValid() ? brush.value<QBrush>().color() : QColor();
}

// The two colours the tests expect: kRed on a count that is over its limit, kGrey on a zero.
const QColor kRed(255, 0, 0);
const QColor kGrey(230, 230, 230);

}  // namespace

// Each private slot is one Qt Test function, and a slot ending in _data feeds rows to the slot of
// the same name. Every test builds its own AppDataFolder and Window, so no state carries over from
// one test to the next.
class EventTableTest : public QObject {
    Q_OBJECT
private slots:
    // The clock is fixed at noon on Wednesday 10 January 2024. "Эта неделя" runs from Monday 8 to
    // Sunday 14, so a week starts on Monday, and "Прошлый месяц" crosses the year into December
    // 2023.
    void presetsSetThePeriod_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        // Today is Wednesday 10 January 2024.
        QTest::newRow("Сегодня") << 0 << QDate(2024, 1, 10) << QDate(2024, 1, 10);
        QTest::newRow("Вчера") << 1 << QDate(2024, 1, 9) << QDate(2024, 1, 9);
        QTest::newRow("Эта неделя") << 2 << QDate(2024, 1, 8) << QDate(2024, 1, 14);
        QTest::newRow("Прошлая неделя") << 3 << QDate(2024, 1, 1) << QDate(2024, 1, 7);
        QTest::newRow("Этот месяц") << 4 << QDate(2024, 1, 1) << QDate(2024, 1, 31);
        QTest::newRow("Прошлый месяц") << 5 << QDate(2023, 12, 1) << QDate(2023, 12, 31);
    }
    void presetsSetThePeriod() {
        QFETCH(int, tag);
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        AppDataFolder appData;
        appData.AddAccount("alice");
        Window window;
        // The injected clock makes the presets count from this fixed moment rather than from the
        // machine's date. EncodeDate plus EncodeTime adds up to one date-time value.
        window.main->setClock([] { return EncodeDate(2024, 1, 10) + EncodeTime(12, 0, 0); });
        // The spy is made before any click, so it counts every load the presets could start.
        QSignalSpy began(window.main->loader(), &LoaderCoordinator::loadBegan);

        // Start from another preset so the click has something to change.
        Preset(*window.main, tag == 0 ? 1 : 0)->click();
        Preset(*window.main, tag)->click();

        QCOMPARE(Find<QDateEdit>(window.main.get(), "dBegin")->date(), begin);
        QCOMPARE(Find<QDateEdit>(window.main.get(), "dEnd")->date(), end);
        // Checks all seven buttons, the custom range included: exactly the clicked one is checked,
        // so they behave as one exclusive group.
        for (int other = 0; other < 7; ++other) QCOMPARE(Preset(*window.main, other)->isChecked(), other == tag);
        // No account is selected: nothing loads.
        QCOMPARE(began.count(), 0);
    }

    // The custom range (tag 6) moves neither date. Both edits are compared with dBegin's earlier
    // date, so at start-up they hold the same day.
    void customRangeKeepsTheDates() {
        AppDataFolder appData;
        Window window;
        auto* dBegin = Find<QDateEdit>(window.main.get(), "dBegin");
        auto* dEnd = Find<QDateEdit>(window.main.get(), "dEnd");
        const QDate before = dBegin->date();
        Preset(*window.main, 6)->click();
        QCOMPARE(dBegin->date(), before);
        QCOMPARE(dEnd->date(), before);
        QVERIFY(Preset(*window.main, 6)->isChecked());
    }

    void presetButtonsShowCaptionsPaddedToOneWidth() {
        AppDataFolder appData;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        const QStringList captions{"Сегодня",    "Вчера",         "Эта неделя",       "Прошлая неделя",
                                   "Этот месяц", "Прошлый месяц", "Выбраный диапазон"};
        // Starting at the int maximum lets the first button's width replace it.
        int narrowest = std::numeric_limits<int>::max(), widest = 0;
        for (int tag = 0; tag < 7; ++tag) {
            const QPushButton* button = Preset(*window.main, tag);
            QCOMPARE(button->text().trimmed(), captions[tag]);
            // Every preset must carry an icon that renders at the button's icon size. The caption
            // in the message names the button that fails.
            QVERIFY2(!button->icon().pixmap(button->iconSize()).isNull(), qPrintable(captions[tag]));
            // The width is measured on the untrimmed text, trailing blanks included, because the
            // padding is what is under test.
            const int width = button->fontMetrics().horizontalAdvance(button->text());
            narrowest = std::min(narrowest, width);
            widest = std::max(widest, width);
        }
        // The blanks after each caption bring it to the width of the longest
        // in the window's font, so the icons line up; one blank too many or
        // too few is all rounding may leave.
        const int blank = Preset(*window.main, 0)->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        // The spread must stay under two blanks. With a 4-pixel blank, widths from 96 to 103 pass
        // (spread 7 < 8), while 96 to 104 fail.
        QVERIFY2(widest - narrowest < 2 * blank,
                 qPrintable(QStringLiteral("padded captions from %1 to %2 pixels wide").arg(narrowest).arg(widest)));
    }

    // An account exists but none is clicked, so neither date change may start a load. The window
    // opens with preset 0 checked, and only a change to the start date turns it into the custom
    // range.
    void editingTheStartDatePressesCustomRange() {
        AppDataFolder appData;
        appData.AddAccount("alice");
        Window window;
        QSignalSpy began(window.main->loader(), &LoaderCoordinator::loadBegan);
        auto* dEnd = Find<QDateEdit>(window.main.get(), "dEnd");
        dEnd->setDate(dEnd->date().addDays(3));
        QVERIFY2(Preset(*window.main, 0)->isChecked(), "the end date has no say in the preset");

        auto* dBegin = Find<QDateEdit>(window.main.get(), "dBegin");
        dBegin->setDate(dBegin->date().addDays(-3));
        QVERIFY(Preset(*window.main, 6)->isChecked());
        QCOMPARE(began.count(), 0);
    }

    // The log holds yesterday with counts 2, 0, 0 and today with 1, 0, 0. Clicking "Вчера" on a
    // selected account must start a second load by itself, which then shows only yesterday's row.
    void presetReloadsTheSelectedAccount() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today - 1, 2, 0, 0) + DayOfLog(today, 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");
        // QTRY_COMPARE keeps processing events until the count matches, because the load finishes
        // asynchronously.
        QTRY_COMPARE(finished.count(), 1);
        auto* grid = Find<QTableView>(window.main.get(), "gridMain");
        QCOMPARE(Row(grid->model(), 0), (QStringList{DateText(today), "1", "0", "0"}));

        Preset(*window.main, 1)->click();  // "Вчера"
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(Row(grid->model(), 0), (QStringList{DateText(today - 1), "2", "0", "0"}));
    }

    // There are three days: two days back with 1, 0, 0, an empty day yesterday, and today with 0,
    // 1, 2. The start date is moved back two days so that all three fall in the period. With the
    // filter on, the empty day is hidden and the rows run newest first.
    void dayFilterHidesDaysWithoutActions() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice",
                           DayOfLog(today - 2, 1, 0, 0) + DayOfLog(today - 1, 0, 0, 0) + DayOfLog(today, 0, 1, 2));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        Find<QDateEdit>(window.main.get(), "dBegin")->setDate(ToQDate(today - 2));
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");
        QTRY_COMPARE(finished.count(), 1);

        const QAbstractItemModel* days = Find<QTableView>(window.main.get(), "gridMain")->model();
        const QAbstractItemModel* totals = Find<QTableView>(window.main.get(), "gridMainFooter")->model();
        QCOMPARE(days->rowCount(), 2);
        QCOMPARE(Row(days, 0), (QStringList{DateText(today), "0", "1", "2"}));
        QCOMPARE(Row(days, 1), (QStringList{DateText(today - 2), "1", "0", "0"}));
        QCOMPARE(Row(totals, 0), (QStringList{"Итого", "1", "1", "2"}));

        // Unticking the filter reloads and shows the empty day, its zeros grey.
        Find<QCheckBox>(window.main.get(), "cbEmpty")->click();
        // The checkbox click alone starts the reload; nothing else is triggered here.
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(days->rowCount(), 3);
        QCOMPARE(Row(days, 1), (QStringList{DateText(today - 1), "0", "0", "0"}));
        // Only the three count columns turn grey; the date in column 0 is not checked.
        for (int column = 1; column <= 3; ++column) QCOMPARE(Foreground(days, 1, column), kGrey);
        // The totals stay the same, since the empty day only adds zeros.
        QCOMPARE(Row(totals, 0), (QStringList{"Итого", "1", "1", "2"}));
    }

    // The day has 3 follows, 0 unfollows and 2 likes. The spin boxes se1 and se3 are the limits
    // for columns 1 and 3. At first, column 1 keeps the default colour and the zero in column 2 is
    // grey.
    void limitsRecolourAtOnceWithoutReload() {
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today, 3, 0, 2));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");
        QTRY_COMPARE(finished.count(), 1);
        // This spy is made only after the first load has finished, so it counts only loads that
        // the limit changes might start.
        QSignalSpy began(window.main->loader(), &LoaderCoordinator::loadBegan);

        const QAbstractItemModel* days = Find<QTableView>(window.main.get(), "gridMain")->model();
        const QAbstractItemModel* totals = Find<QTableView>(window.main.get(), "gridMainFooter")->model();
        auto* se1 = Find<QSpinBox>(window.main.get(), "se1");
        auto* se3 = Find<QSpinBox>(window.main.get(), "se3");
        QCOMPARE(Foreground(days, 0, 1), QColor());
        QCOMPARE(Foreground(days, 0, 2), kGrey);

        se1->setValue(2);
        // A count of 3 against a limit of 2 turns red; the same count against a limit of 3 goes
        // back to the default. The check on se3 then gives 2 likes over a limit of 1.
        QCOMPARE(Foreground(days, 0, 1), kRed);
        se1->setValue(3);
        QCOMPARE(Foreground(days, 0, 1), QColor());  // equal to the limit is not over it
        se3->setValue(1);
        QCOMPARE(Foreground(days, 0, 3), kRed);
        // The totals row never takes limit colours, in any of its four columns, "Итого" included.
        for (int column = 0; column < 4; ++column) QCOMPARE(Foreground(totals, 0, column), QColor());
        QCOMPARE(began.count(), 0);
    }

    void limitsNeverDropBelowOne() {
        AppDataFolder appData;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        auto* se2 = Find<QSpinBox>(window.main.get(), "se2");
        // Setting 0 comes back as 1: 1 is the lowest limit the box keeps.
        se2->setValue(0);
        QCOMPARE(se2->value(), 1);

        // Emptying the field reads as 0 and puts 1 back.
        auto* se1 = Find<QSpinBox>(window.main.get(), "se1");
        // The spin box's inner QLineEdit is found as a child, so the text can be erased with a
        // key, as a user would.
        auto* edit = se1->findChild<QLineEdit*>();
        QVERIFY(edit);
        se1->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(se1->value(), 1);
        QCOMPARE(se1->text(), QStringLiteral("1"));
    }

    // The ages are in seconds, and the window is three minutes: 179 counts but 180 does not, so
    // the boundary is strict. In the row "follow and like", the unfollow at 400 seconds falls
    // outside. The kinds are always listed as follow, unfollow, like, whatever their ages. The
    // label is grey (128, 128, 128) when idle and green (0, 128, 0) when active.
    void activityLine_data() {
        QTest::addColumn<int>("followAge");
        QTest::addColumn<int>("unfollowAge");
        QTest::addColumn<int>("likeAge");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("hint");
        // Ages in seconds before now; -1 for never.
        QTest::newRow("nothing read") << -1 << -1 << -1 << "Нет активности" << QColor(128, 128, 128) << "";
        QTest::newRow("follow and like") << 179 << 400 << 10 << "Подписка, Лайки" << QColor(0, 128, 0)
                                         << "За последние 3 минуты была активность: Подписка, Лайки";
        QTest::newRow("180 seconds is past") << 180 << 181 << 3600 << "Нет активности" << QColor(128, 128, 128) << "";
        QTest::newRow("all three") << 1 << 2 << 3 << "Подписка, Отписка, Лайки" << QColor(0, 128, 0)
                                   << "За последние 3 минуты была активность: Подписка, Отписка, Лайки";
    }
    void activityLine() {
        QFETCH(int, followAge);
        QFETCH(int, unfollowAge);
        QFETCH(int, likeAge);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(QString, hint);
        AppDataFolder appData;
        appData.AddAccount("alice");
        Window window;
        const TDateTime now = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0);
        window.main->setClock([now] { return now; });
        // Turns each age into a moment before the fixed now, using kSecondsPerDay to scale seconds
        // to TDateTime's day units. A negative age gives 0.0.
        auto moment = [now](int age) { return age < 0 ? 0.0 : now - age / kSecondsPerDay; };
        // Writes the times straight into the first account, and ShowEvents(0) then reads them
        // against the injected clock, so no log needs to load.
        window.accounts[0].lastAdd = moment(followAge);
        window.accounts[0].lastDel = moment(unfollowAge);
        window.accounts[0].lastLike = moment(likeAge);

        window.main->ShowEvents(0);
        auto* label = Find<QLabel>(window.main.get(), "lCurrentActiv");
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        QCOMPARE(label->toolTip(), hint);
    }

    // Sixty days with one follow each, over a period widened to cover all of them, make the grid
    // scroll: the maximum > 0 check proves it. Without scrolling, the footer checks below would
    // prove nothing.
    void totalsStayInViewAndShareColumns() {
        const TDateTime today = Today();
        AppDataFolder appData;
        std::string log;
        for (int day = 59; day >= 0; --day) log += DayOfLog(today - day, 1, 0, 0);
        appData.AddAccount("alice", log);
        Window window;
        QVERIFY(ShowWindow(*window.main));
        Find<QDateEdit>(window.main.get(), "dBegin")->setDate(ToQDate(today - 59));
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");
        QTRY_COMPARE(finished.count(), 1);

        auto* grid = Find<QTableView>(window.main.get(), "gridMain");
        auto* footer = Find<QTableView>(window.main.get(), "gridMainFooter");
        QCOMPARE(grid->model()->rowCount(), 60);
        QCOMPARE(Row(footer->model(), 0), (QStringList{"Итого", "60", "0", "0"}));
        QVERIFY(grid->verticalScrollBar()->maximum() > 0);

        // The footer's place is recorded first. Scrolling the grid to the bottom must not move it,
        // and processEvents lets the pending layout and paint work run before the comparison.
        const QRect footerBefore = footer->geometry();
        grid->scrollToBottom();
        QCoreApplication::processEvents();
        QCOMPARE(footer->geometry(), footerBefore);
        QVERIFY(footer->isVisible());
        // The footer sits below the grid rather than over it, and its own horizontal scroll stays
        // at the start.
        QVERIFY(footer->geometry().top() >= grid->geometry().bottom());
        QCOMPARE(footer->horizontalScrollBar()->value(), 0);

        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        int total = 0;
        // Every column stretches, and the footer's widths copy the grid's so the totals line up
        // under the days. Each width is within a pixel of column 0, and together they fill the
        // viewport; a 401-pixel viewport, for example, could split into 101, 100, 100 and 100.
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(grid->horizontalHeader()->sectionResizeMode(column), QHeaderView::Stretch);
            QCOMPARE(footer->columnWidth(column), grid->columnWidth(column));
            QVERIFY(qAbs(grid->columnWidth(column) - grid->columnWidth(0)) <= 1);
            total += grid->columnWidth(column);
        }
        QCOMPARE(total, grid->viewport()->width());
    }
};

MARLOX_GUI_TEST(EventTableTest)

}  // namespace marlox::guitest

#include "EventTableTest.moc"
