// The watch at scale: 1000 accounts with 1 MB logs each. Its first cycle
// (every log read from the start), a later cycle where 10 logs grew by 10 KB
// (CPU time), its resident memory, and a scrape of /metrics over them.
//   first cycle < 3 s, later cycle < 50 ms of CPU, resident < 64 MB,
//   scrape < 50 ms.

#include <benchmark/benchmark.h>
#include <civetweb.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "metrics/MetricsServer.h"
#include "watch/AccountWatch.h"

namespace {

using namespace marlox;

constexpr int kAccounts = 1000;
constexpr std::size_t kLogBytes = 1u << 20;
constexpr int kGrownLogs = 10;
constexpr std::size_t kGrowthBytes = 10u << 10;

const DateFormat kFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});

// Lines the way Korvex PRO writes them, over days that end on `lastDay`.
std::string GenerateLog(std::size_t bytes, std::uint32_t seed, TDateTime lastDay) {
    std::mt19937 random(seed);
    const char* actions[] = {"Подписались на пользователя @", "Отписались от пользователя @",
                             "Добавлен лайк пользователю @", "Пауза 30 сек. после действия с @"};
    std::string out;
    out.reserve(bytes + 256);
    int day = 0, second = 0;
    char line[256];
    // About 80 bytes a line and 2000 lines a day: a 1 MB log spans a week.
    const TDateTime firstDay = lastDay - static_cast<double>(bytes / (80 * 2000));
    while (out.size() < bytes) {
        if (second == 0) out += "------- Запуск от 00:00 " + kFormat.FormatDate(firstDay + day) + "\r\n";
        std::snprintf(line, sizeof line, "[%02d:%02d:%02d] %suser%u\r\n", second / 3600, second / 60 % 60, second % 60,
                      actions[random() % 4], static_cast<unsigned>(random() % 100000));
        out += line;
        second += 30 + static_cast<int>(random() % 30);
        if (second >= 86400) {
            second = 0;
            ++day;
        }
    }
    return out;
}

// The accounts folder, written once for every benchmark of the run.
class Accounts {
public:
    static Accounts& Get() {
        static Accounts accounts;
        return accounts;
    }
    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path LogOf(int account) const { return dir_ / ("account" + std::to_string(account)) / "Log.txt"; }
    ~Accounts() { std::filesystem::remove_all(dir_.parent_path().parent_path()); }

private:
    Accounts() : dir_(std::filesystem::temp_directory_path() / "marlox-watch-bench" / "Korvex" / "Accounts") {
        const TDateTime today = std::floor(FromLocal(platform::LocalNow()));
        for (int account = 0; account < kAccounts; ++account) {
            std::filesystem::create_directories(LogOf(account).parent_path());
            const std::string text = GenerateLog(kLogBytes, static_cast<std::uint32_t>(account + 1), today);
            std::ofstream(LogOf(account), std::ios::binary | std::ios::trunc)
                .write(text.data(), static_cast<std::streamsize>(text.size()));
        }
    }
    std::filesystem::path dir_;
};

std::unique_ptr<watch::AccountWatch> MakeWatch(TDateTime& now) {
    watch::WatchConfig config;
    config.accountsDir = Accounts::Get().Dir();
    config.format = kFormat;
    config.clock = [&now] { return now; };
    return std::make_unique<watch::AccountWatch>(std::move(config));
}

// The resident set of this process in MB, from /proc where there is one.
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void BM_WatchFirstCycle(benchmark::State& state) {
    Accounts::Get();
    TDateTime now = FromLocal(platform::LocalNow());
    for (auto _ : state) {
        state.PauseTiming();
        auto watch = MakeWatch(now);
        state.ResumeTiming();
        benchmark::DoNotOptimize(watch->RunCycle());
        state.counters["resident_MB"] = ResidentMegabytes();
    }
}
BENCHMARK(BM_WatchFirstCycle)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WatchCycleTenLogsGrew(benchmark::State& state) {
    TDateTime now = FromLocal(platform::LocalNow());
    auto watch = MakeWatch(now);
    watch->RunCycle();
    const std::string growth = GenerateLog(kGrowthBytes, 99, std::floor(now)).substr(0, kGrowthBytes);
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kGrownLogs; ++i, next = (next + 37) % kAccounts) {
            std::ofstream(Accounts::Get().LogOf(next), std::ios::binary | std::ios::app)
                .write(growth.data(), static_cast<std::streamsize>(growth.size()));
        }
        now += 11 / kSecondsPerDay;  // past the reader's 10-second rule
        state.ResumeTiming();
        benchmark::DoNotOptimize(watch->RunCycle());
        benchmark::DoNotOptimize(watch->Snapshot());
    }
    state.counters["resident_MB"] = ResidentMegabytes();
}
BENCHMARK(BM_WatchCycleTenLogsGrew)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ScrapeThousandAccounts(benchmark::State& state) {
    TDateTime now = FromLocal(platform::LocalNow());
    auto watch = MakeWatch(now);
    const watch::CycleReport report = watch->RunCycle();
    metrics::MetricsStart started = metrics::StartMetrics("127.0.0.1:19473", "bench", MARLOX_METRICS_MODULE_BUILT);
    if (!started.sink) {
        state.SkipWithError(started.error.c_str());
        return;
    }
    started.sink->Publish(watch->Snapshot(), report.readSeconds);
    char error[256];
    std::size_t bytes = 0;
    // The server answers on threads of its own: its work shows in the
    // process's CPU time, not in the benchmark's thread.
    const std::clock_t cpuBefore = std::clock();
    for (auto _ : state) {
        mg_connection* connection =
            mg_download("127.0.0.1", 19473, 0, error, sizeof error, "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
        if (!connection) {
            state.SkipWithError(error);
            return;
        }
        char buffer[64 * 1024];
        bytes = 0;
        for (int got; (got = mg_read(connection, buffer, sizeof buffer)) > 0;) bytes += static_cast<std::size_t>(got);
        mg_close_connection(connection);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["process_cpu_ms"] = benchmark::Counter(1000.0 * static_cast<double>(std::clock() - cpuBefore) /
                                                          CLOCKS_PER_SEC / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ScrapeThousandAccounts)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
