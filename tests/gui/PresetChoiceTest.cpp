// A period preset chosen by any means, as a pointer, the keyboard or a screen
// reader chooses it, reads the selected account for that period, once.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDateEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "DateBridge.h"
#include "GuiTestSupport.h"
#include "loader/LoaderCoordinator.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

QPushButton* Preset(TfMain& window, int tag) {
    const QByteArray name = "AdvToolButton" + QByteArray::number(tag + 1);
    return Find<QPushButton>(&window, name.constData());
}

enum class Means { Pointer, SpaceKey, AccessiblePress, AccessibleToggle };

// An action done on `button` through its accessibility interface, as a
// screen reader does it. A checkable button lists only Toggle, but takes
// Press as well.
bool DoAccessibleAction(QPushButton* button, const QString& action) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    if (!accessible || !accessible->actionInterface()) return false;
    accessible->actionInterface()->doAction(action);
    return true;
}

bool Choose(QPushButton* button, Means means) {
    switch (means) {
        case Means::Pointer:
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        case Means::SpaceKey:
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
            return true;
        case Means::AccessiblePress:
            return DoAccessibleAction(button, QAccessibleActionInterface::pressAction());
        case Means::AccessibleToggle:
            return DoAccessibleAction(button, QAccessibleActionInterface::toggleAction());
    }
    return false;
}

}  // namespace

class PresetChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void anyMeansReadsThePresetPeriodOnce_data() {
        QTest::addColumn<int>("means");
        QTest::addColumn<int>("from");  // the preset chosen before
        QTest::addColumn<int>("to");
        const std::pair<const char*, Means> allMeans[] = {
            {"pointer", Means::Pointer},
            {"space key", Means::SpaceKey},
            {"accessible press", Means::AccessiblePress},
            {"accessible toggle", Means::AccessibleToggle},
        };
        for (const auto& [name, means] : allMeans) {
            QTest::addRow("%s, another preset", name) << static_cast<int>(means) << 0 << 1;
        }
        // A click on the preset already chosen reads the account again; a
        // toggle cannot uncheck a button of the exclusive group, so it has
        // no such case.
        QTest::newRow("pointer, the same preset") << static_cast<int>(Means::Pointer) << 1 << 1;
        QTest::newRow("space key, the same preset") << static_cast<int>(Means::SpaceKey) << 1 << 1;
        QTest::newRow("accessible press, the same preset") << static_cast<int>(Means::AccessiblePress) << 1 << 1;
    }
    void anyMeansReadsThePresetPeriodOnce() {
        QFETCH(int, means);
        QFETCH(int, from);
        QFETCH(int, to);
        const TDateTime today = Today();
        AppDataFolder appData;
        appData.AddAccount("alice", DayOfLog(today - 1, 2, 0, 0) + DayOfLog(today, 1, 0, 0));
        Window window;
        QVERIFY(ShowWindow(*window.main));
        QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
        ClickAccount(*window.main, "alice");
        QTRY_COMPARE(finished.count(), 1);
        Preset(*window.main, from)->click();
        QTRY_COMPARE(finished.count(), 2);
        QSignalSpy began(window.main->loader(), &LoaderCoordinator::loadBegan);
        const qsizetype finishedBefore = finished.count();

        QVERIFY(Choose(Preset(*window.main, to), static_cast<Means>(means)));

        QTRY_COMPARE(finished.count(), finishedBefore + 1);
        QCOMPARE(began.count(), 1);
        QVERIFY(Preset(*window.main, to)->isChecked());
        QCOMPARE(Find<QDateEdit>(window.main.get(), "dBegin")->date(), ToQDate(today - 1));
        QCOMPARE(Find<QDateEdit>(window.main.get(), "dEnd")->date(), ToQDate(today - 1));
        QCOMPARE(Row(Find<QTableView>(window.main.get(), "gridMain")->model(), 0),
                 (QStringList{DateText(today - 1), "2", "0", "0"}));
    }
};

MARLOX_GUI_TEST(PresetChoiceTest)

}  // namespace marlox::guitest

#include "PresetChoiceTest.moc"
