// The overview "Сводка" with 1000 accounts, opened from the menu of the real
// main window:
// - once every account was read: building its rows and showing it;
// - with 1000 logs of 1 MB that nobody has read yet: the time until the
//   background loads have all ended, the longest stretch in which the UI
//   thread did not get to its events (a 1 ms timer that notes its late ticks)
//   and how long the menu item's handler itself took.

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchLogs.h"
#include "OverviewController.h"
#include "accounts/AccountTable.h"
#include "loader/LoaderCoordinator.h"
#include "uMain.h"
#include "uOverview.h"

namespace {

using namespace marlox;

constexpr int kAccounts = 1000;
// A closed local port: the update check fails at once and never leaves the machine.
const QString kNoUpdateHost = QStringLiteral("http://127.0.0.1:9");

TDateTime Today() { return static_cast<TDateTime>(DayNumber(SystemClock()())); }

// An application-data folder with `kAccounts` account folders whose logs end
// about today, written once per size.
class AccountFolders {
public:
    explicit AccountFolders(std::size_t logBytes) {
        const std::filesystem::path accounts = std::filesystem::path(dir_.path().toStdString()) / "Korvex" / "Accounts";
        const DateFormat format = DateFormat::User();
        const TDateTime firstDay = Today() - static_cast<double>(logBytes / (64 * 1024));
        for (int i = 0; i < kAccounts; ++i) {
            const auto folder = accounts / ("account" + std::to_string(i));
            std::filesystem::create_directories(folder);
            const std::string log = bench::GenerateLog(static_cast<std::uint32_t>(i), logBytes, format, firstDay);
            std::ofstream(folder / "Log.txt", std::ios::binary)
                .write(log.data(), static_cast<std::streamsize>(log.size()));
        }
    }
    void Use() const { qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit()); }

private:
    QTemporaryDir dir_;
};

void OpenOverview(TfMain& window) { window.findChild<QAction*>(QStringLiteral("mOverview"))->trigger(); }

void WaitForBackgroundLoads(const TfMain& window) {
    while (window.loader()->pendingBackgroundLoads() > 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_OverviewShownFor1000ReadAccounts(benchmark::State& state) {
    static const AccountFolders folders(64 * 1024);
    folders.Use();
    AccountTable table;
    TfMain window(table, kNoUpdateHost);
    window.show();
    OpenOverview(window);
    WaitForBackgroundLoads(window);
    TfOverview* overview = window.overview()->window();
    overview->close();
    QApplication::processEvents();

    for (auto _ : state) {
        OpenOverview(window);  // a closed window is built afresh
        QApplication::processEvents();
        state.PauseTiming();
        if (overview->findChild<QAbstractItemView*>(QStringLiteral("gridOverview"))->model()->rowCount() != kAccounts)
            state.SkipWithError("not every account has its row");
        overview->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = kAccounts;
}
BENCHMARK(BM_OverviewShownFor1000ReadAccounts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_OverviewLoads1000LogsOf1MB(benchmark::State& state) {
    static const AccountFolders folders(1024 * 1024);
    folders.Use();
    qint64 longestStall = 0;
    qint64 longestOpen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<AccountTable>();
        auto window = std::make_unique<TfMain>(*table, kNoUpdateHost);
        window->show();
        QApplication::processEvents();
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(1);
        QElapsedTimer sinceBeat;
        qint64 stall = 0;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] { stall = std::max(stall, sinceBeat.restart()); });
        heartbeat.start();
        sinceBeat.start();
        state.ResumeTiming();

        QElapsedTimer opening;
        opening.start();
        OpenOverview(*window);
        const qint64 opened = opening.elapsed();
        WaitForBackgroundLoads(*window);

        state.PauseTiming();
        heartbeat.stop();
        longestStall = std::max(longestStall, stall);
        longestOpen = std::max(longestOpen, opened);
        for (const TAccounts& account : table->Accounts) {
            if (account.LastUpdateLog == 0) state.SkipWithError("an account was not read");
        }
        window.reset();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["longest_ui_stall_ms"] = static_cast<double>(longestStall);
    state.counters["longest_open_ms"] = static_cast<double>(longestOpen);  // the menu item's handler alone
    state.counters["accounts"] = kAccounts;
}
BENCHMARK(BM_OverviewLoads1000LogsOf1MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
