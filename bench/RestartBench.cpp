// A restart with a remembered read state against a fresh start: every
// account's log read once (the last run), its state kept in the state file,
// the logs grown meanwhile, then the first reads of the next run, from the
// state file and without it. Also the cost of the state file itself.
//
// Scale: MARLOX_BENCH_ACCOUNTS accounts (1000) of MARLOX_BENCH_LOG_MB MB
// logs (10). The logs are hard links to one file, so the disk holds one log
// and every read comes from the page cache: the times are the reader's work,
// not the disk's. Korvex PRO writes about one line a minute (a day is about
// 110 KB); the last run read the logs at 18:00, the next starts the next
// morning after an hour of work. Counters: bytes read in all, and the share
// of a fresh start's bytes that a remembered start reads.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "accounts/Discovery.h"
#include "accounts/LogReader.h"
#include "accounts/ReadState.h"
#include "accounts/ReadStateFormat.h"
#include "shell/ReadStateFile.h"

namespace {

using namespace marlox;

const DateFormat kFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});

int EnvironmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// Work of one day from `fromSecond` to `toSecond`: a task header, then a line
// every 30 to 90 seconds, as ReadBench's lines but sparser.
std::string WorkOfDay(int day, int fromSecond, int toSecond, std::mt19937& random) {
    const char* actions[] = {"Подписались на пользователя @", "Отписались от пользователя @",
                             "Добавлен лайк пользователю @", "Пауза 30 сек. после действия с @",
                             "Получение списка пользователей для @"};
    std::string out = "------- Запуск от " + kFormat.FormatHourMinute(EncodeTime(fromSecond / 3600, 0, 0)) + " " +
                      kFormat.FormatDate(EncodeDate(2015, 1, 1) + day) + "\r\n";
    char line[256];
    for (int second = fromSecond; second < toSecond; second += 30 + static_cast<int>(random() % 61)) {
        std::snprintf(line, sizeof line, "[%02d:%02d:%02d] %suser%u\r\n", second / 3600, second / 60 % 60, second % 60,
                      actions[random() % 5], static_cast<unsigned>(random() % 100000));
        out += line;
    }
    return out;
}

// Whole days up to `bytes`, the last one ending at 18:00. The day count.
int WriteLastRunsLog(const std::filesystem::path& path, std::size_t bytes) {
    std::mt19937 random(1);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::size_t written = 0;
    int day = 0;
    std::string today;
    for (;; ++day) {
        today = WorkOfDay(day, 0, 86400, random);
        if (written + today.size() >= bytes) break;
        out << today;
        written += today.size();
    }
    out << WorkOfDay(day, 0, 18 * 3600, random);
    return day;
}

class CountingFile final : public platform::SharedReadFile {
public:
    CountingFile(std::unique_ptr<platform::SharedReadFile> file, std::atomic<std::uint64_t>& bytes)
        : file_(std::move(file)), bytes_(bytes) {}
    std::uint64_t Size() const override { return file_->Size(); }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        const std::size_t got = file_->ReadAt(offset, buffer, length);
        bytes_ += got;
        return got;
    }

private:
    std::unique_ptr<platform::SharedReadFile> file_;
    std::atomic<std::uint64_t>& bytes_;
};

LogReader CountingReader(std::atomic<std::uint64_t>& bytes) {
    LogReaderOptions options;
    options.format = kFormat;
    options.openFile = [&bytes](const std::filesystem::path& path,
                                std::error_code& error) -> std::unique_ptr<platform::SharedReadFile> {
        auto file = platform::OpenSharedRead(path, error);
        if (!file) return nullptr;
        return std::make_unique<CountingFile>(std::move(file), bytes);
    };
    return LogReader(options);
}

// The accounts folder, the last run's state file, and the logs grown since.
struct Scene {
    std::filesystem::path root;
    std::filesystem::path accountsDir;
    std::filesystem::path stateFile;
    std::uint64_t logBytes = 0;
    int accounts = 0;

    Scene() {
        accounts = EnvironmentNumber("MARLOX_BENCH_ACCOUNTS", kMaxAccounts);
        const std::size_t megabytes = static_cast<std::size_t>(EnvironmentNumber("MARLOX_BENCH_LOG_MB", 10));
        root = std::filesystem::temp_directory_path() / "marlox-restart-bench";
        std::filesystem::remove_all(root);
        accountsDir = root / "Accounts";
        stateFile = root / std::string(kReadStateFileName);
        std::filesystem::create_directories(accountsDir);
        const std::filesystem::path master = root / "Log.txt";
        const int lastDay = WriteLastRunsLog(master, megabytes << 20);
        for (int i = 0; i < accounts; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "account%04d", i);
            std::filesystem::create_directory(accountsDir / name);
            std::filesystem::create_hard_link(master, accountsDir / name / "Log.txt");
        }

        // The last run: every log read, the state written at its end.
        AccountTable table = Discover();
        std::atomic<std::uint64_t> ignored{0};
        const LogReader reader = CountingReader(ignored);
        std::vector<std::string> entries;
        for (int id = 0; id < table.AccountCount; ++id) {
            reader.Read(id, table[id]);
            entries.push_back(EncodeReadStateEntry(TakeReadState(table[id], *LogSizeNow(table[id].FilePath))));
        }
        WriteReadStateFile(stateFile, ComposeReadStateFile(entries), std::cerr);

        // Overnight nothing, then an hour of work the next morning.
        std::mt19937 random(2);
        std::ofstream(master, std::ios::binary | std::ios::app) << WorkOfDay(lastDay + 1, 8 * 3600, 9 * 3600, random);
        logBytes = std::filesystem::file_size(master);
    }
    ~Scene() { std::filesystem::remove_all(root); }

    AccountTable Discover() const {
        AccountTable table;
        RefreshAccounts(table, accountsDir, platform::SystemCodePage());
        return table;
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

std::uint64_t freshBytes = 0;

void ReadAll(AccountTable& table, const LogReader& reader) {
    for (int id = 0; id < table.AccountCount; ++id) {
        if (reader.Read(id, table[id]).outcome != ReadOutcome::Completed) std::abort();
    }
}

void BM_StartFresh(benchmark::State& state) {
    const Scene& scene = TheScene();
    std::atomic<std::uint64_t> bytes{0};
    for (auto _ : state) {
        state.PauseTiming();
        AccountTable table = scene.Discover();
        bytes = 0;
        state.ResumeTiming();
        ReadAll(table, CountingReader(bytes));
    }
    freshBytes = bytes;
    state.counters["accounts"] = scene.accounts;
    state.counters["log_MB"] = static_cast<double>(scene.logBytes) / (1 << 20);
    state.counters["read_MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_StartFresh)->Unit(benchmark::kMillisecond)->Iterations(1);

// The state file read and put into the accounts, then every first read.
void BM_StartRemembered(benchmark::State& state) {
    const Scene& scene = TheScene();
    std::atomic<std::uint64_t> bytes{0};
    for (auto _ : state) {
        state.PauseTiming();
        AccountTable table = scene.Discover();
        bytes = 0;
        state.ResumeTiming();
        if (RestoreReadStates(table, LoadReadStateFile(scene.stateFile, std::cerr)).size() !=
            static_cast<std::size_t>(table.AccountCount)) {
            std::abort();
        }
        ReadAll(table, CountingReader(bytes));
    }
    state.counters["read_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["read_per_log_KB"] = static_cast<double>(bytes) / 1024 / scene.accounts;
    if (freshBytes > 0)
        state.counters["share_of_fresh_%"] = 100.0 * static_cast<double>(bytes) / static_cast<double>(freshBytes);
}
BENCHMARK(BM_StartRemembered)->Unit(benchmark::kMillisecond)->Iterations(3);

// Accounts with `days` day records each, as after reads.
AccountTable AccountsWithDays(int days) {
    AccountTable table = TheScene().Discover();
    for (int id = 0; id < table.AccountCount; ++id) {
        TAccounts& account = table[id];
        for (int day = 0; day < days; ++day) {
            account.Events.push_back({day * 1500LL + id, EncodeDate(2015, 1, 1) + day,
                                      EncodeTime(23, day % 60, id % 60), 150 + day % 7, 140 + day % 5, 300 + day % 11});
        }
        account.DateCount = days - 1;
        account.lastAdd = account.lastDel = account.lastLike = EncodeDate(2015, 1, 1) + days - 1 + 0.75;
        // Within the benchmark's logs, so that their state fits them.
        account.resume = {TheScene().logBytes / 2, days * 1500LL, std::string(64, 'h'), false};
    }
    return table;
}

// What a write at shut-down costs: every state taken, encoded and written.
void BM_StateFileWrite(benchmark::State& state) {
    const AccountTable table = AccountsWithDays(static_cast<int>(state.range(0)));
    std::string file;
    for (auto _ : state) {
        std::vector<std::string> entries;
        entries.reserve(static_cast<std::size_t>(table.AccountCount));
        for (int id = 0; id < table.AccountCount; ++id) {
            entries.push_back(EncodeReadStateEntry(TakeReadState(table[id], *LogSizeNow(table[id].FilePath))));
        }
        file = ComposeReadStateFile(entries);
        WriteReadStateFile(TheScene().root / "write-bench.dat", file, std::cerr);
    }
    state.counters["file_KB"] = static_cast<double>(file.size()) / 1024;
}
BENCHMARK(BM_StateFileWrite)->Arg(60)->Arg(kMaxDays)->Unit(benchmark::kMillisecond);

// What start-up spends on the file: read, checked, decoded, put into the accounts.
void BM_StateFileRestore(benchmark::State& state) {
    const AccountTable read = AccountsWithDays(static_cast<int>(state.range(0)));
    std::vector<std::string> entries;
    for (int id = 0; id < read.AccountCount; ++id) {
        entries.push_back(EncodeReadStateEntry(TakeReadState(read[id], *LogSizeNow(read[id].FilePath))));
    }
    const auto path = TheScene().root / "restore-bench.dat";
    WriteReadStateFile(path, ComposeReadStateFile(entries), std::cerr);
    for (auto _ : state) {
        state.PauseTiming();
        AccountTable table = TheScene().Discover();
        state.ResumeTiming();
        const auto restored = RestoreReadStates(table, LoadReadStateFile(path, std::cerr));
        if (restored.size() != static_cast<std::size_t>(table.AccountCount)) std::abort();
    }
}
BENCHMARK(BM_StateFileRestore)->Arg(60)->Arg(kMaxDays)->Unit(benchmark::kMillisecond);

}  // namespace
