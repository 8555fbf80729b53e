// Idle cost of live updates: 1000 account logs under watch and nobody
// writing. Runs the main window for a while with "Следить за логами" off and
// then on, and reports the processor time each stretch used, as a share of
// the wall-clock time it lasted.
//
//   marlox-live-idle-bench [seconds per stretch, default 30]

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "accounts/AccountTable.h"
#include "app/uMain.h"
#include "loader/LiveLogWatcher.h"
#include "platform/platform.h"

namespace {

constexpr int kAccounts = 1000;

void WriteAccounts(const std::filesystem::path& accounts) {
    const std::string log = "------- Запуск от 09:00 01.01.2024\r\n[09:00:01] Подписались на пользователя @someone\r\n";
    for (int i = 0; i < kAccounts; ++i) {
        const auto folder = accounts / ("account" + std::to_string(i));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Log.txt", std::ios::binary) << log;
    }
}

// Runs the event loop for `seconds` and prints the processor time it took.
void MeasureIdle(const char* what, int seconds, int watched) {
    QApplication::processEvents();
    const double cpuBefore = marlox::platform::ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    const double cpu = marlox::platform::ProcessCpuSeconds() - cpuBefore;
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    std::printf("%-28s watched logs %4d  wall %6.2f s  cpu %7.4f s  = %.4f %% of one core\n", what, watched, elapsed,
                cpu, 100.0 * cpu / elapsed);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    QTemporaryDir appData;
    WriteAccounts(std::filesystem::path(appData.path().toStdString()) / "Korvex" / "Accounts");
    qputenv("XDG_CONFIG_HOME", appData.path().toLocal8Bit());

    marlox::AccountTable table;
    // A closed local port: the update check fails at once and never leaves the machine.
    marlox::TfMain window(table, QStringLiteral("http://127.0.0.1:9"));
    window.show();
    auto* live = window.findChild<QCheckBox*>(QStringLiteral("cbLiveUpdate"));
    const marlox::LiveLogWatcher& watcher = *window.liveWatcher();

    live->setChecked(false);
    MeasureIdle("live updates off", seconds, watcher.watchedAccountCount());
    QElapsedTimer switchOn;
    switchOn.start();
    live->setChecked(true);
    std::printf("switching live updates on (watches and a look at the folder) took %lld ms\n",
                static_cast<long long>(switchOn.elapsed()));
    if (watcher.unwatchedAccountCount() > 0) {
        std::printf("the system refused %d watches\n", watcher.unwatchedAccountCount());
    }
    MeasureIdle("live updates on", seconds, watcher.watchedAccountCount());
    return 0;
}
