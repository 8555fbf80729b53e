/*
 * Runs the accounts command. It parses --appdata alone, finds the accounts folder, fills a fresh
 * AccountTable through discovery, and prints one INDEX;NAME;LOG_PATH line for each table entry.
 * Names are turned from the system code page into UTF-8. A missing folder ends with
 * kExitNoAccount, while folders beyond the table's capacity only draw a warning.
 */
#include "cli/AccountsCommand.h"

#include <optional>
#include <ostream>
#include <string>

#include "accounts/Discovery.h"
#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "platform/platform.h"

namespace marlox::cli {

namespace {

constexpr std::string_view kAbout =
    "Prints the accounts Marlox finds, as INDEX;NAME;LOG_PATH, in the order of its table.";

struct AccountsArguments {
    std::optional<std::string> appData;
};

// The parser writes into `into` while parsing, so `into` has to outlive it. The usage text is
// built from a throwaway struct for that reason.
OptionParser AccountsParser(AccountsArguments& into) {
    return OptionParser("marlox-cli accounts", {}, {AppDataOption(into.appData)});
}

}  // namespace

int RunAccountsCommand(Arguments args, std::ostream& out, std::ostream& err) {
    AccountsArguments arguments;
    const OptionParser parser = AccountsParser(arguments);
    if (const auto stop = ParseCommandLine(parser, kAbout, args, out, err)) return *stop;
    const AccountsDirOrError accountsDir = FindAccountsDir(arguments.appData);
    if (!accountsDir.error.empty()) return ReportFailure(parser, accountsDir.error, kExitNoAccount, err);
    ReportAccountsDirChoice(parser, accountsDir, err);

    const platform::CodePage& codePage = platform::SystemCodePage();
    AccountTable table;
    const DiscoveryResult found = RefreshAccounts(table, accountsDir.dir, codePage);
    // Discovery reports on its own whether it found the folder, and a miss there ends with the
    // same exit code as a folder FindAccountsDir could not find.
    if (!found.folderFound)
        return ReportFailure(parser, "no accounts folder at " + platform::PathToUtf8(accountsDir.dir), kExitNoAccount,
                             err);
    // The whole listing is built first and written in one go.
    std::string text;
    for (int i = 0; i < table.AccountCount; ++i) {
        text += std::to_string(i) + ';' + codePage.ToUtf8(table[i].Name) + ';' +
                platform::PathToUtf8(table[i].FilePath) + '\n';
    }
    out << text;
    // Folders left out for capacity are reported on stderr after the listing, and the exit code
    // stays kExitOk.
    if (found.ignoredOverCapacity > 0) {
        err << parser.Program() << ": " << found.ignoredOverCapacity << " more folders ignored (at most "
            << kMaxAccounts << " accounts)\n";
    }
    return kExitOk;
}

std::string AccountsCommandUsage() {
    AccountsArguments unused;
    return AccountsParser(unused).Usage();
}

}  // namespace marlox::cli
