// marlox-cli: the program's core on the command line.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/AccountsCommand.h"
#include "cli/DaysCommand.h"
#include "cli/LockCommand.h"
#include "cli/TableCommand.h"
#include "platform/platform.h"

namespace {

void PrintUsage() {
    std::cerr << "usage:\n"
                 "  marlox-cli days LOG [--date-format PATTERN] [--time-separator C]\n"
                 "  marlox-cli accounts [--appdata DIR]\n"
                 "  marlox-cli table ACCOUNT --from YYYY-MM-DD --to YYYY-MM-DD [--show-empty-days]\n"
                 "                   [--appdata DIR] [--date-format PATTERN] [--time-separator C]\n"
                 "  marlox-cli lock LOG [--seconds N]\n";
}

}  // namespace

int main(int argc, char** argv) {
    // The commands take UTF-8 arguments on every system.
    std::vector<std::string> args = marlox::platform::CommandLineArguments(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& arg : args) utf8Argv.push_back(arg.data());
    utf8Argv.push_back(nullptr);
    argv = utf8Argv.data();

    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    const std::string_view command = argv[1];
    if (command == "days") return marlox::cli::RunDaysCommand(argc - 2, argv + 2);
    if (command == "accounts") return marlox::cli::RunAccountsCommand(argc - 2, argv + 2);
    if (command == "table") return marlox::RunTableCommand(argc - 2, argv + 2);
    if (command == "lock") return marlox::cli::RunLockCommand(argc - 2, argv + 2);
    if (command == "--help" || command == "-h" || command == "help") {
        PrintUsage();
        return 0;
    }
    std::cerr << "marlox-cli: unknown command '" << command << "'\n";
    PrintUsage();
    return 2;
}
