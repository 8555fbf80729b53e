// Start-up of the main window with 1000 account folders: discovery, the
// account list and everything the window does before it is first shown.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounts/AccountTable.h"
#include "app/uMain.h"

namespace {

constexpr int kAccounts = 1000;

void BM_WindowStart1000Accounts(benchmark::State& state) {
    QTemporaryDir appData;
    const std::filesystem::path accounts = std::filesystem::path(appData.path().toStdString()) / "Korvex" / "Accounts";
    for (int i = 0; i < kAccounts; ++i) {
        const auto folder = accounts / ("account" + std::to_string(i));
        std::filesystem::create_directories(folder);
    }
    qputenv("XDG_CONFIG_HOME", appData.path().toLocal8Bit());
    for (auto _ : state) {
        marlox::AccountTable table;
        // A closed local port: the update check fails at once and never leaves the machine.
        marlox::TfMain window(table, QStringLiteral("http://127.0.0.1:9"));
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(table.AccountCount);
        state.PauseTiming();
        window.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowStart1000Accounts)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
