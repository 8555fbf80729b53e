/*
 * Builds the text of test logs and the watch that reads them from a folder belonging to the bench.
 * Header and Actions produce task headers and timed action lines. WatchBench writes these under
 * Korvex/Accounts, and MakeWatch connects an AccountWatch to the bench's own clock, its table of
 * read failures and its fake hold opener. A test can therefore move time or break reads between
 * cycles.
 */
#include "watch/WatchTestSupport.h"

#include <cstdio>

namespace marlox::testing {

std::string Header() { return "------- Запуск от 09:00 16.06.2016\n"; }

std::string Actions(std::string_view word, int count, int hour, int minute, int second) {
    std::string text;
    // Times are counted in seconds since midnight, so a run carries across minutes and hours. For
    // example, four lines from 11:59:57 run to 12:00:00.
    const int start = hour * 3600 + minute * 60 + second;
    for (int i = 0; i < count; ++i) {
        const int at = start + i;
        char time[32];
        std::snprintf(time, sizeof time, "[%02d:%02d:%02d] ", at / 3600, at / 60 % 60, at % 60);
        text += time;
        text += word;
        text += '\n';
    }
    return text;
}

std::vector<std::string> Lines(const std::vector<watch::WatchEvent>& events) {
    std::vector<std::string> lines;
    for (const watch::WatchEvent& event : events) {
        const std::string line = watch::WatchEventLine(event);
        // Drops everything up to and including the first space, which is the timestamp.
        lines.push_back(line.substr(line.find(' ') + 1));
    }
    return lines;
}

WatchBench::WatchBench() { std::filesystem::create_directories(AccountsDir()); }

void WatchBench::WriteLog(const std::string& account, const std::string& text) const {
    dir_.Write(std::filesystem::path("Korvex") / "Accounts" / account / "Log.txt", text);
}

void WatchBench::AppendLog(const std::string& account, const std::string& text) const {
    dir_.Append(std::filesystem::path("Korvex") / "Accounts" / account / "Log.txt", text);
}

std::unique_ptr<watch::AccountWatch> WatchBench::MakeWatch(bool stopOnLimit, DailyLimits limits,
                                                           HourlyLimits hourLimits) {
    watch::WatchConfig config;
    config.accountsDir = AccountsDir();
    config.limits = limits;
    config.hourLimits = hourLimits;
    config.stopOnLimit = stopOnLimit;
    config.format = DateFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});
    config.codePage = Utf8();
    // Both lambdas capture this, so the watch must not outlive the bench.
    config.clock = [this] { return now_; };
    config.openLog = [this](const std::filesystem::path& path, std::error_code& error) {
        // A path registered through FailReads gets its stored error and a null file, and the real
        // file is never opened.
        if (const auto failure = readFailures_.find(path); failure != readFailures_.end()) {
            error = failure->second;
            return std::unique_ptr<platform::SharedReadFile>();
        }
        return platform::OpenSharedRead(path, error);
    };
    config.holdLog = holds_.Opener();
    return std::make_unique<watch::AccountWatch>(std::move(config));
}

}  // namespace marlox::testing
