// Marlox: watches Korvex PRO's account logs and counts what it did per day.

#include <QApplication>

#include "ImageList.h"
#include "accounts/AccountTable.h"
#include "uDonat.h"
#include "uMain.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marlox"));
    QApplication::setApplicationVersion(QStringLiteral(MARLOX_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("marlox"));
    QApplication::setWindowIcon(marlox::ImageList::ApplicationIcon());

    // The account table lives for the whole run, longer than the window.
    marlox::AccountTable accounts;
    marlox::TfMain fMain(accounts);
    auto* fDonat = new marlox::TfDonat(&fMain);
    fMain.setSupportDialog(fDonat);
    fMain.show();
    return QApplication::exec();
}
