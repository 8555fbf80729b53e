// marlox-soak: Marlox's loaders reading the logs korvex-sim writes, for as
// long as it writes, then checked against its ground truth. scripts/soak
// runs the two together.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "SoakRun.h"
#include "accounts/Discovery.h"

int main(int argc, char** argv) {
    // The application object must exist before the parser processes it and before the run's timer
    // and signals are used.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Reads the simulator's logs with Marlox's loaders and compares the counts with its truth file.");
    parser.addHelpOption();
    const QCommandLineOption appData("appdata", "Application-data folder the simulator writes below.", "DIR");
    const QCommandLineOption truth("truth", "The simulator's truth file.", "FILE");
    const QCommandLineOption stopFile("stop-file", "Once this file exists, make the last read and compare.", "FILE");
    const QCommandLineOption refresh("refresh-ms", "Auto-refresh period (default 1000).", "MS", "1000");
    const QCommandLineOption datePattern("date-format", "Short date pattern of the logs (default dd.MM.yyyy).",
                                         "PATTERN", "dd.MM.yyyy");
    const QCommandLineOption timeSeparator("time-separator", "Time separator of the logs (default :).", "C", ":");
    parser.addOptions({appData, truth, stopFile, refresh, datePattern, timeSeparator});
    // Qt prints help and exits here for --help or unknown options.
    parser.process(app);

    // refreshOk becomes false for text that is not a number. The default of "1000" applies when
    // the option is absent.
    bool refreshOk = false;
    const int refreshMs = parser.value(refresh).toInt(&refreshOk);
    const QString separator = parser.value(timeSeparator);
    // The separator must be a single character no higher than 0x7F, so narrowing it to char below
    // keeps its value.
    if (!parser.isSet(appData) || !parser.isSet(truth) || !parser.isSet(stopFile) || !refreshOk || refreshMs < 1 ||
        separator.size() != 1 || separator.at(0).unicode() > 0x7F) {
        std::fprintf(stderr,
                     "marlox-soak: --appdata, --truth and --stop-file are needed; --refresh-ms must be a "
                     "positive number and --time-separator one ASCII character\n");
        // Exit code 2 means bad arguments. Exit code 1 means no accounts were found or the
        // comparison failed.
        return 2;
    }

    marlox::AccountTable accounts;
    const auto found = marlox::RefreshAccounts(
        accounts, marlox::AccountsDirFrom(marlox::platform::PathFromUtf8(parser.value(appData).toStdString())),
        marlox::platform::SystemCodePage());
    // Fails both when the folder is missing and when it holds no accounts.
    if (!found.folderFound || accounts.AccountCount == 0) {
        std::fprintf(stderr, "marlox-soak: no accounts below %s\n", parser.value(appData).toUtf8().constData());
        return 1;
    }

    marlox::LogReaderOptions options;
    options.format = marlox::DateFormat(marlox::platform::RegionalFormat{parser.value(datePattern).toStdString(),
                                                                         static_cast<char>(separator.at(0).unicode())});
    options.codePage = &marlox::platform::SystemCodePage();
    marlox::soak::SoakRun run(accounts, options,
                              marlox::soak::SoakSettings{refreshMs, parser.value(stopFile), parser.value(truth)});
    // The verdict's code ends the event loop, and exec returns it as the process's exit code.
    QObject::connect(&run, &marlox::soak::SoakRun::finished, &app, [](int code) { QCoreApplication::exit(code); });
    // start ticks at once, so the first round is requested before the event loop runs. Its timer
    // fires only once exec is running.
    run.start();
    return QCoreApplication::exec();
}
