#include "cli/DaysCommand.h"

#include <iostream>
#include <string>

#include "accounts/ActionKinds.h"
#include "accounts/LogReader.h"
#include "cli/CliOptions.h"
#include "platform/platform.h"

namespace marlox::cli {

namespace {

std::string FormatMoment(TDateTime moment) { return moment == 0 ? "none" : FormatIsoDateTime(moment); }

}  // namespace

int RunDaysCommand(int argc, char** argv) {
    std::string logPath;
    RegionalOverrides overrides;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--date-format" || arg == "--time-separator") && i + 1 < argc) {
            (arg == "--date-format" ? overrides.datePattern : overrides.timeSeparator) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::cerr << "marlox-cli days: unknown or incomplete option '" << arg << "'\n";
            return kExitUsage;
        } else if (logPath.empty()) {
            logPath = arg;
        } else {
            std::cerr << "marlox-cli days: one LOG only\n";
            return kExitUsage;
        }
    }
    if (logPath.empty()) {
        std::cerr << "usage: marlox-cli days LOG [--date-format PATTERN] [--time-separator C]\n";
        return kExitUsage;
    }
    const auto format = ResolveDateFormat(overrides);
    if (!format) return kExitUsage;

    TAccounts account;
    account.FilePath = platform::PathFromUtf8(logPath);
    account.Name = logPath;
    if (!platform::FileExists(account.FilePath)) {
        std::cerr << "marlox-cli days: no such file: " << logPath << "\n";
        return kExitUsage;
    }

    LogReaderOptions options;
    options.format = *format;
    options.throttle = false;
    options.chunkSize = 256 * 1024;
    const ReadResult result = LogReader(options).Read(0, account);
    switch (result.outcome) {
        case ReadOutcome::Completed:
            break;
        case ReadOutcome::BadDateOrTime:
            std::cerr << "marlox-cli days: " << logPath << ": line " << result.badLine
                      << ": a date or time that does not parse stopped the read\n";
            return kExitBadDateOrTime;
        default:
            std::cerr << "marlox-cli days: cannot read " << logPath << "\n";
            return kExitUsage;
    }

    std::string out = "day;date;start_line;time;follows;unfollows;likes\n";
    for (int i = 0; i <= account.DateCount; ++i) {
        const TDayEvents& day = account.Day(i);
        out += std::to_string(i) + ';' + FormatIsoDate(day.date) + ';' + std::to_string(day.startLine) + ';' +
               FormatIsoTime(day.time);
        for (const ActionKindInfo& kind : kActionKinds) out += ';' + std::to_string(day.*kind.dayCount);
        out += '\n';
    }
    out += "last_follow;" + FormatMoment(account.lastAdd) + '\n';
    out += "last_unfollow;" + FormatMoment(account.lastDel) + '\n';
    out += "last_like;" + FormatMoment(account.lastLike) + '\n';
    std::cout << out;
    return kExitOk;
}

}  // namespace marlox::cli
