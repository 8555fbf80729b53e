// "Понравилась программа?" and its dialog.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "GuiTestSupport.h"
#include "MakerAddresses.h"
#include "uDonat.h"
#include "uMain.h"

namespace marlox::guitest {

class SupportDialogTest : public QObject {
    Q_OBJECT
private slots:
    void contents() {
        TfDonat dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Marlox"));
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

    void okCloses() {
        TfDonat dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Find<QPushButton>(&dialog, "OKBtn")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void menuShowsTheDialogModally() {
        AppDataFolder appData;
        Window window;
        QVERIFY(ShowWindow(*window.main));
        auto* dialog = new TfDonat(window.main.get());
        window.main->setSupportDialog(dialog);
        bool wasModal = false;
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
