/*
 * Prints every account's overview for a period. It resolves the regional date format, finds the
 * accounts folder and reads each account's log afresh, then builds the overview table and writes
 * it as semicolon-separated lines. A failed read does not stop the run: it is passed, by account,
 * to the table builder, and the command still exits with success.
 */
#include "cli/OverviewCommand.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/Discovery.h"
#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "cli/FreshRead.h"
#include "platform/platform.h"
#include "view/OverviewTable.h"

namespace marlox::cli {

namespace {

constexpr std::string_view kAbout =
    "Reads every account's log afresh and prints the overview for the period: "
    "account;follows;unfollows;likes;last action;state, in the order of the accounts, then the totals. "
    "A log that cannot be opened or read leaves its account at zero with the state \"Нет доступа к логу\".";

// from and to start at 0 and are filled in by the --from and --to handlers.
struct OverviewArguments {
    TDateTime from = 0;
    TDateTime to = 0;
    std::optional<std::string> appData;
    RegionalOverrides regional;
};

OptionParser OverviewParser(OverviewArguments& into) {
    std::vector<Option> options{
        PeriodOption("--from", "first day of the period", into.from),
        PeriodOption("--to", "last day of the period", into.to),
        AppDataOption(into.appData),
    };
    // The regional options come after the common ones, so the usage lists them last.
    for (Option& option : RegionalOptions(into.regional)) options.push_back(std::move(option));
    return OptionParser("marlox-cli overview", {}, std::move(options));
}

// Reads every account's log; what the reads found out, by account. A log
// stopped by a line that does not parse is named on `err`.
std::vector<AccountFlags> ReadAll(const OptionParser& parser, AccountTable& table, const DateFormat& format,
                                  const platform::CodePage& codePage, std::ostream& err) {
    // One entry per account, indexed by its id; each stays false unless that account's read fails.
    std::vector<AccountFlags> flags(static_cast<std::size_t>(table.AccountCount));
    for (std::int32_t id = 0; id < table.AccountCount; ++id) {
        const FreshRead read = ReadAfresh(id, table[id], format, codePage);
        // Only a log that could not be opened or read is flagged. A log stopped by a bad line is
        // only reported on `err`, and the remaining accounts are still read.
        if (read.result.outcome == ReadOutcome::AccessFailed) flags[static_cast<std::size_t>(id)].readFailed = true;
        if (read.result.outcome == ReadOutcome::BadDateOrTime)
            err << parser.Program() << ": " << BadLineMessage(table[id], read.result.badLine, format) << '\n';
    }
    return flags;
}

template <typename CellOf>
void WriteLine(std::ostream& out, CellOf cellOf) {
    std::string line;
    // Cells are joined by ';' in column order, and the header, each row and the totals all have
    // kOverviewColumnCount cells.
    for (int column = 0; column < kOverviewColumnCount; ++column) line += (column > 0 ? ";" : "") + cellOf(column);
    out << line << '\n';
}

void WriteOverview(const OverviewTable& overview, const DateFormat& format, std::ostream& out) {
    WriteLine(out, [](int column) { return OverviewColumnCaption(column); });
    for (const OverviewRow& row : overview.rows)
        WriteLine(out, [&](int column) { return OverviewCellText(row, column, format); });
    WriteLine(out, [&](int column) { return OverviewTotalsCellText(overview.totals, column); });
}

}  // namespace

int RunOverviewCommand(Arguments args, std::ostream& out, std::ostream& err) {
    OverviewArguments arguments;
    const OptionParser parser = OverviewParser(arguments);
    if (const auto stop = ParseCommandLine(parser, kAbout, args, out, err)) return *stop;
    const ResolvedDateFormat resolved = ResolveDateFormat(arguments.regional);
    if (!resolved.format) return ReportUsageError(parser, resolved.error, err);
    const DateFormat& format = *resolved.format;
    const AccountsDirOrError accountsDir = FindAccountsDir(arguments.appData);
    if (!accountsDir.error.empty()) return ReportFailure(parser, accountsDir.error, kExitNoAccount, err);
    ReportAccountsDirChoice(parser, accountsDir, err);

    const platform::CodePage& codePage = platform::SystemCodePage();
    AccountTable table;
    // A missing accounts folder ends the command here, before any log is read.
    if (!RefreshAccounts(table, accountsDir.dir, codePage).folderFound)
        return ReportFailure(parser, "no accounts folder at " + platform::PathToUtf8(accountsDir.dir), kExitNoAccount,
                             err);
    const std::vector<AccountFlags> flags = ReadAll(parser, table, format, codePage, err);
    // The flags are indexed the same way as the table's accounts, and the period runs from --from
    // to --to.
    WriteOverview(BuildOverviewTable(table, {arguments.from, arguments.to}, flags, codePage), format, out);
    return kExitOk;
}

std::string OverviewCommandUsage() {
    OverviewArguments unused;
    return OverviewParser(unused).Usage();
}

}  // namespace marlox::cli
