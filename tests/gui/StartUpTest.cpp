// The window as it opens: title, period, account list, status bar, controls.
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <tuple>

#include "GuiTestSupport.h"
#include "MakerAddresses.h"
#include "loader/AutoRefreshTimer.h"
#include "platform/platform.h"
#include "uMain.h"

namespace marlox::guitest {

class StartUpTest : public QObject {
    Q_OBJECT
private slots:
    void titleCarriesTheVersion() {
        AppDataFolder appData;
        Window window;
        // The title is a fixed text followed by the version macro.
        QCOMPARE(window.main->windowTitle(),
                 QStringLiteral("Marlox for Korvex PRO v.") + QStringLiteral(MARLOX_VERSION));
        // A non-empty version keeps a bare title from passing.
        QVERIFY(!QStringLiteral(MARLOX_VERSION).isEmpty());
    }

    void periodIsTodayWithTodayPressed() {
        AppDataFolder appData;
        Window window;
        const QDate today = QDate::currentDate();
        QCOMPARE(Find<QDateEdit>(window.main.get(), "dBegin")->date(), today);
        QCOMPARE(Find<QDateEdit>(window.main.get(), "dEnd")->date(), today);
        // Of the seven preset buttons, only the first is checked.
        for (int i = 1; i <= 7; ++i) {
            const QByteArray name = "AdvToolButton" + QByteArray::number(i);
            QCOMPARE(Find<QPushButton>(window.main.get(), name.constData())->isChecked(), i == 1);
        }
    }

    void accountsAreListedAndCounted() {
        AppDataFolder appData;
        appData.AddAccount("alice");
        // A plain file in the accounts folder must not count as an account.
        appData.AddAccount("bob", nullptr);
        appData.AddAccount("мария.кухня");
        std::filesystem::create_directories(appData.AccountsDir());
        std::ofstream(appData.AccountsDir() / "notes.txt") << "not an account";
        Window window;

        auto* list = Find<QListWidget>(window.main.get(), "lbAccounts");
        QStringList captions;
        // Every item starts unticked and with an icon, and its row is its account id.
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            captions.append(item->text());
            QCOMPARE(item->checkState(), Qt::Unchecked);
            QVERIFY(!item->icon().isNull());
            // The list keeps the table's order.
            QCOMPARE(window.accounts.getAccIdByName(item->text().toStdString(), platform::SystemCodePage()), row);
        }
        // Sorted first, as only the list's contents are compared here, not its order.
        captions.sort();
        QCOMPARE(captions, (QStringList{"alice", "bob", "мария.кухня"}));
        QCOMPARE(window.accounts.AccountCount, 3);
        QCOMPARE(Find<QLabel>(window.main.get(), "StatusBar1Panel0")->text(), QStringLiteral("Всего аккаунтов: 3"));
    }

    // With no accounts folder the panel stays blank, where an empty folder shows a count of 0.
    void noAccountsFolderLeavesListAndCountEmpty() {
        AppDataFolder appData;
        Window window;
        QCOMPARE(Find<QListWidget>(window.main.get(), "lbAccounts")->count(), 0);
        QCOMPARE(Find<QLabel>(window.main.get(), "StatusBar1Panel0")->text(), QString());
    }

    void emptyAccountsFolderCountsZero() {
        AppDataFolder appData;
        std::filesystem::create_directories(appData.AccountsDir());
        Window window;
        QCOMPARE(Find<QLabel>(window.main.get(), "StatusBar1Panel0")->text(), QStringLiteral("Всего аккаунтов: 0"));
    }

    void foldersPastTheCapacityAreReported() {
        AppDataFolder appData;
        // Three folders more than the table holds: the list and the count stop at kMaxAccounts,
        // and the tooltip tells of the three left out.
        for (int i = 0; i < kMaxAccounts + 3; ++i) appData.AddAccount("acc" + std::to_string(i), nullptr);
        Window window;
        auto* panel = Find<QLabel>(window.main.get(), "StatusBar1Panel0");
        QCOMPARE(panel->text(), QStringLiteral("Всего аккаунтов: %1").arg(kMaxAccounts));
        QVERIFY2(panel->toolTip().contains(QStringLiteral("3")), qPrintable(panel->toolTip()));
        QCOMPARE(Find<QListWidget>(window.main.get(), "lbAccounts")->count(), kMaxAccounts);
    }

    void ownFolderIsCreated() {
        AppDataFolder appData;
        Window window;
        QVERIFY(std::filesystem::is_directory(appData.Path() / "Marlox"));
        QCOMPARE(window.main->appDataDir(), appData.Path() / "Marlox" / "");
        // The empty last component gives both paths a closing separator.
        QCOMPARE(window.main->accountsDir(), appData.Path() / "Korvex" / "Accounts" / "");
    }

    void statusBarPanels() {
        AppDataFolder appData;
        Window window;
        QWidget* w = window.main.get();
        // Panel 2 starts hidden and panel 1 empty.
        QVERIFY(Find<QWidget>(w, "StatusBar1Panel2")->isHidden());
        QCOMPARE(Find<QLabel>(w, "StatusBar1Panel1")->text(), QString());
        const QString contact = Find<QLabel>(w, "StatusBar1Panel3")->text();
        QVERIFY(contact.startsWith(MakerAddresses::ContactEmail()));
        // The contact panel starts with the contact address and ends with a space.
        QVERIFY(contact.endsWith(QLatin1Char(' ')));
        // Each panel keeps its own minimum width.
        QCOMPARE(Find<QLabel>(w, "StatusBar1Panel0")->minimumWidth(), 150);
        QCOMPARE(Find<QLabel>(w, "StatusBar1Panel1")->minimumWidth(), 120);
        QCOMPARE(Find<QWidget>(w, "StatusBar1Panel2")->minimumWidth(), 190);
    }

    // Without a settings file: the controls as created, with the settings'
    // first-run values put in.
    void controlsStartWithTheFirstRunSettings() {
        AppDataFolder appData;
        Window window;
        QWidget* w = window.main.get();
        // All three limit spin boxes start at 1000 and step by 100.
        for (const char* limit : {"se1", "se2", "se3"}) {
            QCOMPARE(Find<QSpinBox>(w, limit)->value(), 1000);
            QCOMPARE(Find<QSpinBox>(w, limit)->singleStep(), 100);
        }
        QVERIFY(Find<QCheckBox>(w, "cbEmpty")->isChecked());
        QVERIFY(Find<QCheckBox>(w, "cbAutoRefresh")->isChecked());
        QVERIFY(!Find<QCheckBox>(w, "cbLimitShowMsg")->isChecked());
        QVERIFY(!Find<QCheckBox>(w, "cbLimitStop")->isChecked());
        QCOMPARE(Find<QSpinBox>(w, "seMinute")->value(), 5);
        QVERIFY(Find<QSpinBox>(w, "seMinute")->isEnabled());
        QVERIFY(window.main->timer1()->isActive());
        // Five minutes in milliseconds: 5 × 60000 = 300000.
        QCOMPARE(window.main->timer1()->interval(), 5 * 60000);
        QCOMPARE(Find<QLabel>(w, "lCurrentActiv")->text(), QStringLiteral("Нет активности"));
        QCOMPARE(Find<QLabel>(w, "pMainTop")->text(), QStringLiteral("События"));

        // The header row and one empty row until the first fill.
        auto* grid = Find<QTableView>(w, "gridMain");
        // The grid has no rows yet, but its model still gives the four column headers.
        QCOMPARE(grid->model()->rowCount(), 0);
        QStringList header;
        for (int column = 0; column < 4; ++column) {
            header.append(grid->model()->headerData(column, Qt::Horizontal).toString());
        }
        QCOMPARE(header, (QStringList{"Дата", "Подписки", "Отписки", "Лайки"}));
        QVERIFY(grid->horizontalHeader()->font().bold());
        auto* footer = Find<QTableView>(w, "gridMainFooter");
        // The footer's one row is blank in all four cells.
        QCOMPARE(footer->model()->rowCount(), 1);
        QCOMPARE(Row(footer->model(), 0), (QStringList{"", "", "", ""}));
    }

    void layoutSizes() {
        AppDataFolder appData;
        Window window;
        QWidget* w = window.main.get();
        // Sizes are compared only after the window is shown and exposed, when the layout has been
        // applied.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(Find<QWidget>(w, "pLeft")->maximumWidth(), 177);
        QCOMPARE(Find<QWidget>(w, "pRight")->maximumWidth(), 196);
        QCOMPARE(Find<QWidget>(w, "pMainTop")->maximumHeight(), 25);
        QCOMPARE(w->width(), 816);
        // The window's height is taken as the central widget plus the status bar: together 442.
        QCOMPARE(window.main->centralWidget()->height() + Find<QStatusBar>(w, "StatusBar1")->height(), 442);
        for (int i = 1; i <= 7; ++i) {
            const QByteArray name = "AdvToolButton" + QByteArray::number(i);
            QCOMPARE(Find<QPushButton>(w, name.constData())->maximumSize(), QSize(136, 25));
        }
    }

    void everyNamedControlExists_data() {
        QTest::addColumn<QString>("name");
        // Every name becomes a data row; findChild looks for any QObject, so menus, actions,
        // timers and the tray icon count as well as widgets.
        for (const char* name : {"lbAccounts",
                                 "gPeriod",
                                 "AdvToolButton1",
                                 "AdvToolButton2",
                                 "AdvToolButton3",
                                 "AdvToolButton4",
                                 "AdvToolButton5",
                                 "AdvToolButton6",
                                 "AdvToolButton7",
                                 "dBegin",
                                 "dEnd",
                                 "btnRefresh",
                                 "gridMain",
                                 "se1",
                                 "se2",
                                 "se3",
                                 "cbEmpty",
                                 "cbAutoRefresh",
                                 "seMinute",
                                 "cbLimitShowMsg",
                                 "cbLimitStop",
                                 "StatusBar1",
                                 "lCurrentActiv",
                                 "pMainTop",
                                 "pLeft",
                                 "pRight",
                                 "pMain",
                                 "mFile",
                                 "N4",
                                 "N8",
                                 "N9",
                                 "N2",
                                 "mExit",
                                 "mHelp",
                                 "mSiteDevelop",
                                 "mDiscussion",
                                 "L1",
                                 "PopupMenu2",
                                 "N5",
                                 "N6",
                                 "N7",
                                 "PopupMenu1",
                                 "pmShowApp",
                                 "N1",
                                 "pmSiteDevelop",
                                 "pmDiscussion",
                                 "N3",
                                 "pmExit",
                                 "Timer1",
                                 "Timer2",
                                 "TrayIcon1"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void everyNamedControlExists() {
        QFETCH(QString, name);
        AppDataFolder appData;
        Window window;
        // The name is printed when nothing by that name is found.
        QVERIFY2(window.main->findChild<QObject*>(name) != nullptr, qPrintable(name));
    }

    void captions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // Names paired with the text each object shows, whether as an action's text, a menu's or
        // group box's title, or a widget's text property.
        const std::pair<const char*, const char*> rows[] = {
            {"mFile", "Файл"},
            {"N4", "Сохранить в файл"},
            {"N9", "Сбросить все ошибки"},
            {"mExit", "Выход"},
            {"mHelp", "?"},
            {"mSiteDevelop", "Сайт разработчика"},
            {"mDiscussion", "Обсуждение программы"},
            {"L1", "Понравилась программа?"},
            {"N5", "Обновить"},
            {"N7", "Сохранить в файл"},
            {"pmShowApp", "Открыть Marlox"},
            {"pmSiteDevelop", "Сайт разработчика"},
            {"pmDiscussion", "Обсуждение программы"},
            {"pmExit", "Выход"},
            {"gPeriod", "Период"},
            {"btnRefresh", "Применить"},
            {"cbEmpty", "Не отображать дни без действий"},
            {"cbAutoRefresh", "Автоматически обновлять события каждые"},
            {"cbLimitShowMsg", "Уведомлять о превышении лимитов"},
            {"cbLimitStop", "Попытаться остановить задачу при превышении лимитов"},
        };
        // Names are Latin-1; captions are decoded from UTF-8.
        for (const auto& [name, caption] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption);
        // The preset captions carry trailing blanks.
        const std::tuple<const char*, const char*, int> presets[] = {
            {"AdvToolButton1", "Сегодня", 20},          {"AdvToolButton2", "Вчера", 24},
            {"AdvToolButton3", "Эта неделя", 15},       {"AdvToolButton4", "Прошлая неделя", 6},
            {"AdvToolButton5", "Этот месяц", 15},       {"AdvToolButton6", "Прошлый месяц", 8},
            {"AdvToolButton7", "Выбраный диапазон", 0},
        };
        for (const auto& [name, caption, blanks] : presets) {
            QTest::newRow(name) << QString::fromLatin1(name)
                                << QString::fromUtf8(caption) + QString(blanks, QLatin1Char(' '));
        }
    }
    void captions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        AppDataFolder appData;
        Window window;
        QObject* object = window.main->findChild<QObject*>(name);
        QVERIFY(object);
        QString text;
        // Actions are checked before menus and group boxes; any other object gives its "text"
        // property, which is empty for an object without one.
        if (auto* action = qobject_cast<QAction*>(object))
            text = action->text();
        else if (auto* menu = qobject_cast<QMenu*>(object))
            text = menu->title();
        else if (auto* box = qobject_cast<QGroupBox*>(object))
            text = box->title();
        else
            text = object->property("text").toString();
        QCOMPARE(text, caption);
    }

    void separatorsSitWhereNamed() {
        AppDataFolder appData;
        Window window;
        // Each of these names belongs to a separator action.
        for (const char* name : {"N8", "N2", "N6", "N1", "N3"}) {
            QVERIFY2(Find<QAction>(window.main.get(), name)->isSeparator(), name);
        }
        QMenu* tray = Find<QMenu>(window.main.get(), "PopupMenu1");
        // The tray menu's default action opens the window.
        QCOMPARE(tray->defaultAction(), Find<QAction>(window.main.get(), "pmShowApp"));
    }
};

MARLOX_GUI_TEST(StartUpTest)

}  // namespace marlox::guitest

#include "StartUpTest.moc"
