/*
 * Runs the days command. It parses LOG, --hours and the regional overrides, resolves the date
 * format, and reads LOG from its first byte into a temporary TAccounts with LogReader. DaysText
 * then prints the result. A bad override or a missing or unreadable file exits with
 * kExitUsageOrFile, and a line that does not parse exits with kExitBadLogLine.
 */
#include "cli/DaysCommand.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "accounts/LogReader.h"
#include "cli/CliOptions.h"
#include "cli/DaysText.h"
#include "cli/ExitCodes.h"
#include "cli/OptionValues.h"
#include "platform/platform.h"

namespace marlox::cli {

namespace {

constexpr std::string_view kAbout =
    "Reads LOG afresh and prints day;date;start_line;time;follows;unfollows;likes, one row per day record, then "
    "the moments of the latest follow, unfollow and like (none when there was none). With --hours, the day rows are "
    "followed by hour;HH;follows;unfollows;likes for each hour of the last day record.";

struct DaysArguments {
    std::string logPath;
    RegionalOverrides regional;
    bool hours = false;
};

// LOG is positional and stored as given. --hours only sets its flag.
OptionParser DaysParser(DaysArguments& into) {
    std::vector<Option> options = RegionalOptions(into.regional);
    options.push_back(Flag("--hours", "also the last day record's actions per hour", [&into] { into.hours = true; }));
    return OptionParser("marlox-cli days", {{"LOG", "the account's Log.txt", StoreText(into.logPath, "no LOG given")}},
                        std::move(options));
}

}  // namespace

int RunDaysCommand(Arguments args, std::ostream& out, std::ostream& err) {
    DaysArguments arguments;
    const OptionParser parser = DaysParser(arguments);
    if (const auto stop = ParseCommandLine(parser, kAbout, args, out, err)) return *stop;
    const ResolvedDateFormat format = ResolveDateFormat(arguments.regional);
    // A bad override counts as a usage error, so the usage is printed with it.
    if (!format.format) return ReportUsageError(parser, format.error, err);

    const std::string& logPath = arguments.logPath;
    TAccounts account;
    // The account lives only for this read, and its name is simply the path as typed.
    account.FilePath = platform::PathFromUtf8(logPath);
    account.Name = logPath;
    if (!platform::FileExists(account.FilePath))
        return ReportFailure(parser, "no such file: " + logPath, kExitUsageOrFile, err);

    LogReaderOptions options;
    options.format = *format.format;
    // Throttling is off and chunks are 256 KiB (262144 bytes).
    options.throttle = false;
    options.chunkSize = 256 * 1024;
    const ReadResult result = LogReader(options).Read(0, account);
    switch (result.outcome) {
        case ReadOutcome::Completed:
            break;
        // The read stops at the first unparsable date or time, and its line number goes into the
        // message.
        case ReadOutcome::BadDateOrTime:
            return ReportFailure(parser,
                                 logPath + ": line " + std::to_string(result.badLine) +
                                     ": a date or time that does not parse stopped the read",
                                 kExitBadLogLine, err);
        // Every other outcome gets the same generic message.
        default:
            return ReportFailure(parser, "cannot read " + logPath, kExitUsageOrFile, err);
    }
    out << DaysText(account, arguments.hours);
    return kExitOk;
}

std::string DaysCommandUsage() {
    DaysArguments unused;
    return DaysParser(unused).Usage();
}

}  // namespace marlox::cli
