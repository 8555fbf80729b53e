// Speed of the log reader: a fresh read of a 100 MB log, and the re-read of
// that log after 1 MB was appended. The fresh read is also given as a
// multiple of counting the file's line feeds in the same run, a figure that
// holds from machine to machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "accounts/LineMarks.h"
#include "accounts/LogReader.h"

namespace {

using namespace marlox;

const DateFormat kFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});

// Lines the way Korvex PRO writes them: task headers, actions, status lines.
std::string GenerateLog(std::size_t bytes, std::uint32_t seed, int firstDay) {
    std::mt19937 random(seed);
    const char* actions[] = {"Подписались на пользователя @", "Отписались от пользователя @",
                             "Добавлен лайк пользователю @", "Пауза 30 сек. после действия с @",
                             "Получение списка пользователей для @"};
    std::string out;
    out.reserve(bytes + 256);
    int day = firstDay;
    int second = 0;
    char line[256];
    while (out.size() < bytes) {
        if (second == 0) {
            out += "------- Запуск от 09:00 " + kFormat.FormatDate(EncodeDate(2015, 1, 1) + day) + "\r\n";
        }
        std::snprintf(line, sizeof line, "[%02d:%02d:%02d] %suser%u\r\n", second / 3600, second / 60 % 60, second % 60,
                      actions[random() % 5], static_cast<unsigned>(random() % 100000));
        out += line;
        second += 5 + static_cast<int>(random() % 50);
        if (second >= 86400) {
            second = 0;
            ++day;
        }
    }
    return out;
}

std::filesystem::path WriteLog(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return path;
}

LogReader MakeReader() {
    LogReaderOptions options;
    options.format = kFormat;
    options.throttle = false;
    options.chunkSize = 256 * 1024;
    return LogReader(options);
}

// The least a reader of the log does: read() it in the reader's chunks and
// count its line feeds.
std::size_t CountLineFeeds(const std::filesystem::path& path) {
    std::error_code error;
    const auto file = platform::OpenSharedRead(path, error);
    std::vector<char> buffer(256 * 1024);
    std::size_t lineFeeds = 0;
    std::uint64_t offset = 0;
    while (const std::size_t got = file->ReadAt(offset, buffer.data(), buffer.size())) {
        lineFeeds += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + got, '\n'));
        offset += got;
    }
    return lineFeeds;
}

// Each iteration counts the line feeds, then reads the log; the time shown is
// the read's, and x_line_feed_count the median of read time over count time.
void BM_ReadFresh(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string text = GenerateLog(100u << 20, 1, 0);
    const auto path = WriteLog("marlox-bench-fresh.log", text);
    const LogReader reader = MakeReader();
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(CountLineFeeds(path));
        const auto counted = Clock::now();
        TAccounts account;
        account.FilePath = path;
        benchmark::DoNotOptimize(reader.Read(0, account));
        benchmark::DoNotOptimize(account.DateCount);
        const auto read = Clock::now();
        const std::chrono::duration<double> readTime = read - counted, countTime = counted - start;
        state.SetIterationTime(readTime.count());
        ratios.push_back(readTime / countTime);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["x_line_feed_count"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.SetLabel(std::string(NameOf(ChosenScanVariant())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadFresh)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();

// The log is read once, 1 MB appended, and the re-read measured: it costs
// the last day and the appended bytes, not the whole log.
void BM_ReadAppend(benchmark::State& state) {
    const std::string text = GenerateLog(100u << 20, 1, 0);
    const auto path = WriteLog("marlox-bench-append.log", text);
    const LogReader reader = MakeReader();
    TAccounts once;
    once.FilePath = path;
    reader.Read(0, once);
    const std::string appended = GenerateLog(1u << 20, 2, 5000);
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(appended.data(), static_cast<std::streamsize>(appended.size()));
    for (auto _ : state) {
        TAccounts account = once;
        benchmark::DoNotOptimize(reader.Read(0, account));
        benchmark::DoNotOptimize(account.DateCount);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(appended.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadAppend)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
