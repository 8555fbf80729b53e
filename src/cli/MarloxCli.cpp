/*
 * Dispatches the command line: the first argument picks a command from a fixed table or asks for
 * the help or the version, and the rest goes to that command's run function. The help and usage
 * texts are put together from each command's own usage, so the table is the one list of commands.
 * After anything has run, the output stream is flushed and checked.
 */
#include "cli/MarloxCli.h"

#include <ostream>
#include <string_view>

#include "cli/AccountsCommand.h"
#include "cli/DaysCommand.h"
#include "cli/ExitCodes.h"
#include "cli/LockCommand.h"
#include "cli/OverviewCommand.h"
#include "cli/TableCommand.h"
#include "cli/WatchCommand.h"

namespace marlox::cli {

namespace {

struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(Arguments args, std::ostream& out, std::ostream& err);
    std::string (*usage)();
};

// Listed in the order that the usage and the help show them; FindCommand looks names up here by
// exact match.
constexpr Command kCommands[] = {
    {"days", "every day record of one log, read afresh", RunDaysCommand, DaysCommandUsage},
    {"accounts", "the accounts Marlox finds, as INDEX;NAME;LOG_PATH", RunAccountsCommand, AccountsCommandUsage},
    {"lock", "hold a log against Korvex PRO's writes, as the limit watch does (stops its task)", RunLockCommand,
     LockCommandUsage},
    {"table", "an account's table for a period, as the window shows it", RunTableCommand, TableCommandUsage},
    {"overview", "every account's sums for a period, last action and state", RunOverviewCommand, OverviewCommandUsage},
    {"watch", "watch every account's limits unattended, with metrics for Prometheus", RunWatchCommand,
     WatchCommandUsage},
};

const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// Every command's usage, one under the other.
std::string CommandsUsage() {
    constexpr std::string_view kPrefix = "usage: ";
    std::string text;
    for (const Command& command : kCommands) {
        // Each usage starts with "usage: ". From the second command on, that prefix becomes as
        // many spaces, so every command lines up under the first, as in "       marlox-cli lock
        // LOG ...". Only the first prefix is swapped.
        const std::string usage = command.usage();
        text += text.empty() ? usage : std::string(kPrefix.size(), ' ') + usage.substr(kPrefix.size());
    }
    return text + "       marlox-cli --help | --version\n";
}

int UsageError(std::ostream& err, std::string_view fault) {
    err << "marlox-cli: " << fault << '\n' << CommandsUsage();
    return kExitUsageOrFile;
}

}  // namespace

std::string ProgramHelp() {
    std::string text = CommandsUsage() + "\ncommands:\n";
    for (const Command& command : kCommands) {
        // Names are padded to 10 columns. The longest here, "accounts" and "overview", get 2
        // spaces.
        text += "  " + std::string(command.name) + std::string(10 - command.name.size(), ' ') +
                std::string(command.summary) + '\n';
    }
    text +=
        "\nmarlox-cli COMMAND --help describes a command. An option takes its value as --name VALUE or\n"
        "--name=VALUE and is given at most once; -- ends the options.\n"
        "\nexit codes:\n";
    for (const ExitCodeMeaning& exit : kExitCodes) {
        text += "  " + std::to_string(exit.code) + "  " + std::string(exit.meaning) + '\n';
    }
    return text;
}

std::string ProgramVersion() { return "marlox " MARLOX_VERSION; }

int RunMarloxCli(Arguments args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return UsageError(err, "no command given");
    const std::string& first = args.front();
    int exitCode = kExitOk;
    if (first == "--help" || first == "-h" || first == "help") {
        out << ProgramHelp();
    } else if (first == "--version") {
        out << ProgramVersion() << '\n';
    } else if (const Command* command = FindCommand(first)) {
        // The command sees only the arguments that follow its name.
        exitCode = command->run(args.subspan(1), out, err);
    } else {
        return UsageError(err, "unknown command " + first);
    }
    // A full disk or a closed pipe must not pass for a finished listing.
    out.flush();
    // A write failure only turns a successful run into a failure; a command's own fault code is
    // kept.
    if (!out && exitCode == kExitOk) {
        err << "marlox-cli: the output could not be written\n";
        return kExitUsageOrFile;
    }
    return exitCode;
}

}  // namespace marlox::cli
