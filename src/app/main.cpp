// Marlox: watches Korvex PRO's account logs and counts what it did per day.

#include <QApplication>
#include <QSessionManager>
#include <iostream>
#include <span>

#include "EndRequestWatcher.h"
#include "ImageList.h"
#include "ProgramInfo.h"
#include "QtTextsInRussian.h"
#include "accounts/AccountTable.h"
#include "uDonat.h"
#include "uMain.h"

int main(int argc, char* argv[]) {
    // Before Qt: the help and the version need no display.
    const std::span<char* const> args(argv, argc > 0 ? static_cast<std::size_t>(argc) : 0);
    if (const auto answered = marlox::AnswerInfoRequest(args.empty() ? args : args.subspan(1), std::cout)) {
        return *answered;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marlox"));
    QApplication::setApplicationVersion(QStringLiteral(MARLOX_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("marlox"));
    QApplication::setWindowIcon(marlox::ImageList::ApplicationIcon());
    const marlox::QtTextsInRussian qtTexts;
    // Before the window: a request during start-up waits for the event loop
    // instead of ending the program with the settings unwritten.
    marlox::EndRequestWatcher endRequests;

    // The account table lives for the whole run, longer than the window.
    marlox::AccountTable accounts;
    marlox::TfMain fMain(accounts);
    auto* fDonat = new marlox::TfDonat(&fMain);
    fMain.setSupportDialog(fDonat);
    // A logout, a shutdown or a signal closes Marlox as "Выход" does.
    QObject::connect(&endRequests, &marlox::EndRequestWatcher::endRequested, &fMain, &marlox::TfMain::pmExitClick);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &fMain,
                     [&fMain](QSessionManager&) { fMain.pmExitClick(); });
    fMain.show();
    return QApplication::exec();
}
