#include "cli/DaysCommand.h"

#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>

#include "accounts/ActionKinds.h"
#include "accounts/LogReader.h"
#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "cli/OptionValues.h"
#include "platform/platform.h"

namespace marlox::cli {

namespace {

constexpr std::string_view kAbout =
    "Reads LOG afresh and prints day;date;start_line;time;follows;unfollows;likes, one row per day record, then "
    "the moments of the latest follow, unfollow and like (none when there was none).";

struct DaysArguments {
    std::string logPath;
    RegionalOverrides regional;
};

OptionParser DaysParser(DaysArguments& into) {
    return OptionParser("marlox-cli days", {{"LOG", "the account's Log.txt", StoreText(into.logPath, "no LOG given")}},
                        RegionalOptions(into.regional));
}

std::string FormatMoment(TDateTime moment) { return moment == 0 ? "none" : FormatIsoDateTime(moment); }

void AppendNumber(std::string& text, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// The day records, then the latest moment of each kind of action; built in
// place, as a long log has thousands of days.
void WriteDays(const TAccounts& account, std::ostream& out) {
    std::string text = "day;date;start_line;time;follows;unfollows;likes\n";
    text.reserve(text.size() + 64 * static_cast<std::size_t>(account.DateCount + 1) + 128);
    for (int i = 0; i <= account.DateCount; ++i) {
        const TDayEvents& day = account.Day(i);
        AppendNumber(text, i);
        text += ';';
        text += FormatIsoDate(day.date);
        text += ';';
        AppendNumber(text, day.startLine);
        text += ';';
        text += FormatIsoTime(day.time);
        for (const ActionKindInfo& kind : kActionKinds) {
            text += ';';
            AppendNumber(text, day.*kind.dayCount);
        }
        text += '\n';
    }
    text += "last_follow;" + FormatMoment(account.lastAdd) + '\n';
    text += "last_unfollow;" + FormatMoment(account.lastDel) + '\n';
    text += "last_like;" + FormatMoment(account.lastLike) + '\n';
    out << text;
}

}  // namespace

int RunDaysCommand(Arguments args, std::ostream& out, std::ostream& err) {
    DaysArguments arguments;
    const OptionParser parser = DaysParser(arguments);
    if (const auto stop = ParseCommandLine(parser, kAbout, args, out, err)) return *stop;
    const ResolvedDateFormat format = ResolveDateFormat(arguments.regional);
    if (!format.format) return ReportUsageError(parser, format.error, err);

    const std::string& logPath = arguments.logPath;
    TAccounts account;
    account.FilePath = platform::PathFromUtf8(logPath);
    account.Name = logPath;
    if (!platform::FileExists(account.FilePath))
        return ReportFailure(parser, "no such file: " + logPath, kExitUsageOrFile, err);

    LogReaderOptions options;
    options.format = *format.format;
    options.throttle = false;
    options.chunkSize = 256 * 1024;
    const ReadResult result = LogReader(options).Read(0, account);
    switch (result.outcome) {
        case ReadOutcome::Completed:
            break;
        case ReadOutcome::BadDateOrTime:
            return ReportFailure(parser,
                                 logPath + ": line " + std::to_string(result.badLine) +
                                     ": a date or time that does not parse stopped the read",
                                 kExitBadLogLine, err);
        default:
            return ReportFailure(parser, "cannot read " + logPath, kExitUsageOrFile, err);
    }
    WriteDays(account, out);
    return kExitOk;
}

std::string DaysCommandUsage() {
    DaysArguments unused;
    return DaysParser(unused).Usage();
}

}  // namespace marlox::cli
