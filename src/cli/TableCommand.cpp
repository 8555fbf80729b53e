/*
 * Prints one account's day table for a period. It resolves the date format, finds the accounts
 * folder and the account named on the command line, reads that account's log afresh, then builds
 * the event table and writes the header, the days and the totals as semicolon-separated lines.
 * Each fault along the way ends the command with its own exit code and a message on `err`. Only a
 * completed read goes on to the table.
 */
#include "cli/TableCommand.h"

#include <optional>
#include <ostream>
#include <string_view>

#include "accounts/AccountTable.h"
#include "accounts/DateText.h"
#include "accounts/Discovery.h"
#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "cli/FreshRead.h"
#include "cli/OptionValues.h"
#include "platform/platform.h"
#include "view/EventTable.h"

namespace marlox::cli {

namespace {

constexpr std::string_view kAbout =
    "Reads the account's log afresh and prints its table for the period as the window shows it: "
    "date;follows;unfollows;likes, newest day first, then the totals.";

struct TableArguments {
    // The account name as typed; the lookup ignores ASCII case.
    std::string account;
    TDateTime from = 0;
    TDateTime to = 0;
    bool showEmptyDays = false;
    std::optional<std::string> appData;
    RegionalOverrides regional;
};

// The handlers keep references into `into`, so `into` must outlive the parser and its Parse call.
OptionParser TableParser(TableArguments& into) {
    std::vector<Option> options{
        PeriodOption("--from", "first day of the period", into.from),
        PeriodOption("--to", "last day of the period", into.to),
        Flag("--show-empty-days", "list the days without actions too", [&into] { into.showEmptyDays = true; }),
        AppDataOption(into.appData),
    };
    for (Option& option : RegionalOptions(into.regional)) options.push_back(std::move(option));
    return OptionParser("marlox-cli table",
                        {{"ACCOUNT", "the account's folder name; ASCII letters in any case",
                          StoreText(into.account, "no ACCOUNT given")}},
                        std::move(options));
}

void WriteRow(std::ostream& out, const EventRow& row) {
    // Cells are written in column order, joined by ';'.
    for (int column = 0; column < kEventColumnCount; ++column) out << (column > 0 ? ";" : "") << CellText(row, column);
    out << '\n';
}

void WriteTable(const EventTable& table, std::ostream& out) {
    WriteRow(out, table.header);
    for (const EventRow& row : table.days) WriteRow(out, row);
    WriteRow(out, table.totals);
}

// The account's index, or none. getAccIdByName answers 0 when nothing
// matches, which is also the first account's index, so the match is checked.
std::optional<std::int32_t> FindAccount(const AccountTable& table, const std::string& name,
                                        const platform::CodePage& codePage) {
    const std::int32_t id = table.getAccIdByName(name, codePage);
    // The index is checked against the count first, so with no accounts the answer 0 is turned
    // down before table[id] is read. After that, the stored name, as UTF-8, must equal the given
    // name once both are in ASCII lower case, so "Shop" matches "shop".
    if (id >= table.AccountCount || AsciiLower(codePage.ToUtf8(table[id].Name)) != AsciiLower(name))
        return std::nullopt;
    return id;
}

// Reads the account's log afresh. None when it was read; else the exit code,
// with the fault on `err`.
std::optional<int> ReadLog(const OptionParser& parser, std::int32_t id, TAccounts& account, const DateFormat& format,
                           const platform::CodePage& codePage, std::ostream& err) {
    const FreshRead read = ReadAfresh(id, account, format, codePage);
    // Each outcome picks an exit code. A missing log and an unreadable one are file faults, a bad
    // date or time has its own code, and any other outcome is reported as not read.
    switch (read.result.outcome) {
        case ReadOutcome::Completed:
            return std::nullopt;
        case ReadOutcome::SkippedNoFile:
            return ReportFailure(parser, "no log at " + platform::PathToUtf8(account.FilePath), kExitUsageOrFile, err);
        case ReadOutcome::AccessFailed:
            return ReportFailure(
                parser,
                read.accessMessage.empty() ? AccessFailureMessage(codePage.ToUtf8(account.Name)) : read.accessMessage,
                kExitUsageOrFile, err);
        case ReadOutcome::BadDateOrTime:
            return ReportFailure(parser, BadLineMessage(account, read.result.badLine, format), kExitBadLogLine, err);
        default:
            return ReportFailure(parser, "the log of \"" + codePage.ToUtf8(account.Name) + "\" was not read",
                                 kExitUsageOrFile, err);
    }
}

}  // namespace

int RunTableCommand(Arguments args, std::ostream& out, std::ostream& err) {
    TableArguments arguments;
    const OptionParser parser = TableParser(arguments);
    if (const auto stop = ParseCommandLine(parser, kAbout, args, out, err)) return *stop;
    const ResolvedDateFormat resolved = ResolveDateFormat(arguments.regional);
    if (!resolved.format) return ReportUsageError(parser, resolved.error, err);
    const DateFormat& format = *resolved.format;
    const AccountsDirOrError accountsDir = FindAccountsDir(arguments.appData);
    if (!accountsDir.error.empty()) return ReportFailure(parser, accountsDir.error, kExitNoAccount, err);
    ReportAccountsDirChoice(parser, accountsDir, err);

    const platform::CodePage& codePage = platform::SystemCodePage();
    AccountTable table;
    RefreshAccounts(table, accountsDir.dir, codePage);
    const std::optional<std::int32_t> id = FindAccount(table, arguments.account, codePage);
    if (!id) {
        return ReportFailure(parser,
                             "no account \"" + arguments.account + "\" in " + platform::PathToUtf8(accountsDir.dir),
                             kExitNoAccount, err);
    }
    TAccounts& account = table[*id];

    // Beyond this point the log was read to the end, and the table is built from what the account
    // now holds.
    if (const auto stop = ReadLog(parser, *id, account, format, codePage, err)) return *stop;

    EventTableOptions tableOptions;
    tableOptions.period = {arguments.from, arguments.to};
    // Empty days are hidden unless --show-empty-days was given.
    tableOptions.hideEmptyDays = !arguments.showEmptyDays;
    WriteTable(BuildEventTable(account, tableOptions, format), out);
    return kExitOk;
}

std::string TableCommandUsage() {
    // The parser needs somewhere to store values, though only its usage text is used here.
    TableArguments unused;
    return TableParser(unused).Usage();
}

}  // namespace marlox::cli
