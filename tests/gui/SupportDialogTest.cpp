// "Понравилась программа?" and its dialog.
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "GuiTestSupport.h"
#include "MakerAddresses.h"
#include "WholeTextField.h"
#include "uDonat.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// Where a field draws its text cursor, as an input method asks it. A field
// scrolls its text to the cursor when it paints.
int CursorX(QLineEdit* field) {
    // Repainting first makes the field scroll its text to the current cursor, so the rectangle
    // queried next shows where the cursor is drawn now, not at the last paint.
    field->repaint();
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
}

// Whether `field`, shown from its start, reaches the end of its text without
// scrolling; the cursor is back at the start afterwards.
bool ShowsWholeText(QLineEdit* field) {
    field->setCursorPosition(0);
    const int start = CursorX(field);
    // QString::size returns qsizetype, while setCursorPosition takes an int.
    field->setCursorPosition(static_cast<int>(field->text().size()));
    const int end = CursorX(field);
    field->setCursorPosition(0);
    // The span from the start cursor to the end cursor must cover the full advance of the text, so
    // nothing was scrolled out of view, and returning to position 0 must put the cursor back at
    // the same x.
    return end - start >= field->fontMetrics().horizontalAdvance(field->text()) && CursorX(field) == start;
}

}  // namespace

class SupportDialogTest : public QObject {
    Q_OBJECT
private slots:
    void contents() {
        TfDonat dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Marlox"));
        // Equal minimum and maximum sizes keep the dialog fixed at 447 by 213.
        QCOMPARE(dialog.size(), QSize(447, 213));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(Find<QLabel>(&dialog, "Label1")->text(),
                 QStringLiteral("Понравился софт?\n"
                                "Вы можете поддержать его развите любым доступным для вас способом:\n"
                                "\n"
                                "Янедкс-Деньги:\n"
                                "\n"
                                "WebMoney:\n"
                                "\n"
                                "Так же возможно сотрудничество, пишите:"));
        // Each read-only field must hold exactly the address MakerAddresses supplies, paired here
        // with the field's object name.
        const std::pair<const char*, QString> fields[] = {
            {"Edit1", MakerAddresses::WalletYandex()},
            {"Edit2", MakerAddresses::WalletWebMoney()},
            {"Edit3", MakerAddresses::ContactEmail()},
        };
        for (const auto& [name, text] : fields) {
            auto* field = Find<QLineEdit>(&dialog, name);
            QCOMPARE(field->text(), text);
            QVERIFY(field->isReadOnly());
        }
    }

    // The addresses are set when the program is built and may be longer than
    // the maker's own: each field shows its whole text inside the frame.
    void fieldsShowTheirWholeText() {
        TfDonat dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect frame = Find<QFrame>(&dialog, "Bevel1")->geometry();
        for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
            auto* field = Find<QLineEdit>(&dialog, name);
            // Each field must lie wholly inside the Bevel1 frame's rectangle, even when widened
            // for a long address.
            QVERIFY2(frame.contains(field->geometry()), name);
            QCOMPARE(field->cursorPosition(), 0);  // seen from its start
            QVERIFY2(ShowsWholeText(field), name);
        }
    }

    // The rows cover a two-character text that already fits the 100-pixel field, an address wider
    // than the field but within the room to kRight, and 200 'w' characters that fit nowhere.
    void aFieldWidensToItsTextUpToALimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("short") << "R0" << true;
        QTest::newRow("longer than the field") << "a.longer.contact.address@marlox.example.org" << true;
        QTest::newRow("longer than the room") << QString(200, QLatin1Char('w')) << false;
    }
    void aFieldWidensToItsTextUpToALimit() {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        // kRight is the last pixel column the field may reach; the parent is kRight + 1 wide so
        // that this column is inside it.
        constexpr int kRight = 599;
        QWidget parent;
        parent.resize(kRight + 1, 60);
        auto* field = new QLineEdit(&parent);
        field->setReadOnly(true);
        field->setGeometry(20, 10, 100, 21);
        field->setText(text);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        // Whatever the text, the field must keep its left edge and height, stay at least 100 wide,
        // end no further right than kRight and leave the cursor at 0.
        WidenToWholeText(field, kRight);

        QCOMPARE(field->x(), 20);
        QCOMPARE(field->height(), 21);
        QVERIFY(field->geometry().right() <= kRight);
        QVERIFY(field->width() >= 100);
        QCOMPARE(field->cursorPosition(), 0);
        QCOMPARE(ShowsWholeText(field), fits);
        // Text that cannot fit takes all the room: right() is x + width - 1, so 20 + 580 - 1 =
        // 599.
        if (!fits) QCOMPARE(field->geometry().right(), kRight);
        if (text.size() < 3) QCOMPARE(field->width(), 100);  // room enough already
    }

    void okCloses() {
        TfDonat dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // OK must both hide the dialog and set its result to Accepted.
        Find<QPushButton>(&dialog, "OKBtn")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void menuShowsTheDialogModally() {
        AppDataFolder appData;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        // Parented to the main window, the dialog is deleted along with it.
        auto* dialog = new TfDonat(window.main.get());
        window.main->setSupportDialog(dialog);
        bool wasModal = false;
        // wasModal can only be true when the check below runs if trigger entered a nested event
        // loop, as exec does; accept then ends that loop so trigger returns.
        QTimer::singleShot(0, dialog, [&] {
            wasModal = dialog->isVisible() && dialog->isModal();
            dialog->accept();
        });
        Find<QAction>(window.main.get(), "L1")->trigger();
        QVERIFY(wasModal);
        QVERIFY(!dialog->isVisible());
    }
};

MARLOX_GUI_TEST(SupportDialogTest)

}  // namespace marlox::guitest

#include "SupportDialogTest.moc"
