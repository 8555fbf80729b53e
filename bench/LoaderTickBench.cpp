// A tick of the auto refresh over 1000 favourites with 100 KB logs each: the
// time until every load has ended, and the longest stretch in which the UI
// thread did not get to its events (a 1 ms timer that notes its late ticks).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchLogs.h"
#include "loader/LoaderCoordinator.h"

namespace {

using namespace marlox;

constexpr int kFavourites = 1000;
constexpr std::size_t kLogBytes = 100 * 1024;

// The same format writes the logs and goes into the reader's options, so the reader parses dates
// in the form the logs use.
const DateFormat kFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});

// The account folders, written once for all runs.
class Favourites {
public:
    // Writes kFavourites folders, each with a Log.txt of about kLogBytes generated with its index
    // as seed. The paths are kept in index order for Fill.
    Favourites() {
        for (int i = 0; i < kFavourites; ++i) {
            const auto folder = std::filesystem::path(dir_.path().toStdString()) / ("account" + std::to_string(i));
            std::filesystem::create_directories(folder);
            const std::string log =
                bench::GenerateLog(static_cast<std::uint32_t>(i), kLogBytes, kFormat, EncodeDate(2024, 1, 1));
            std::ofstream(folder / "Log.txt", std::ios::binary)
                .write(log.data(), static_cast<std::streamsize>(log.size()));
            logs_.push_back(folder / "Log.txt");
        }
    }

    // A table that has read none of them yet.
    void Fill(AccountTable& table) const {
        // Appends account0 onward in the order of logs_, so id i refers to log i, matching the ids
        // passed to startAuto.
        for (int i = 0; i < kFavourites; ++i)
            table.Append("account" + std::to_string(i), logs_[static_cast<std::size_t>(i)]);
    }

private:
    // Removed with its contents when destroyed, which for the static instance is at program exit.
    QTemporaryDir dir_;
    std::vector<std::filesystem::path> logs_;
};

void BM_TickOverAThousandFavourites(benchmark::State& state) {
    // Static, so the logs are written once, on the first call and before timing starts.
    static const Favourites favourites;
    std::vector<int> ids(kFavourites);
    for (int i = 0; i < kFavourites; ++i) ids[static_cast<std::size_t>(i)] = i;

    LogReaderOptions options;
    options.format = kFormat;

    qint64 longestStall = 0;
    std::int64_t daysRead = 0;
    for (auto _ : state) {
        // Each iteration gets a fresh table that has read nothing, so every load reads its whole
        // log. This setup is kept out of the timing.
        state.PauseTiming();
        AccountTable table;
        favourites.Fill(table);
        LoaderCoordinator coordinator(table, options);
        int finished = 0;
        int completed = 0;
        // The wait below ends on the count of finished loads, so a failed load still lets the
        // iteration end.
        QObject::connect(&coordinator, &LoaderCoordinator::loadFinished, [&](int, bool, ReadOutcome outcome) {
            ++finished;
            if (outcome == ReadOutcome::Completed) ++completed;
        });
        // A 1 ms precise timer: a 40 ms gap between ticks means the event loop was busy for about
        // 40 ms.
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(1);
        QElapsedTimer sinceBeat;
        QObject::connect(&heartbeat, &QTimer::timeout,
                         [&] { longestStall = std::max(longestStall, sinceBeat.restart()); });
        heartbeat.start();
        sinceBeat.start();
        state.ResumeTiming();

        // Timing covers startAuto and the event loop until all kFavourites loads have reported
        // loadFinished.
        coordinator.startAuto(ids);
        while (finished < kFavourites) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

        state.PauseTiming();
        heartbeat.stop();
        if (completed != kFavourites) state.SkipWithError("a load did not complete");
        daysRead = 0;
        // DateCount is the last record's index, so each account adds DateCount + 1 days. Only the
        // last iteration's total is reported.
        for (const TAccounts& account : table.Accounts) daysRead += account.DateCount + 1;
        state.ResumeTiming();
    }
    // longestStall is never reset, so the counter is the worst gap over all iterations.
    state.counters["longest_ui_stall_ms"] = static_cast<double>(longestStall);
    state.counters["loads"] = kFavourites;
    state.counters["days_read"] = static_cast<double>(daysRead);
}
// Real time, because the wait sleeps in the event loop, which CPU time would not count.
BENCHMARK(BM_TickOverAThousandFavourites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The coordinator and timers need an event loop but no widgets.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
