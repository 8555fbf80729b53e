// Speed of the log reader: a fresh read of a 100 MB log, and the re-read of
// that log after 1 MB was appended.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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

void BM_ReadFresh(benchmark::State& state) {
    const std::string text = GenerateLog(100u << 20, 1, 0);
    const auto path = WriteLog("marlox-bench-fresh.log", text);
    const LogReader reader = MakeReader();
    for (auto _ : state) {
        TAccounts account;
        account.FilePath = path;
        benchmark::DoNotOptimize(reader.Read(0, account));
        benchmark::DoNotOptimize(account.DateCount);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadFresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
