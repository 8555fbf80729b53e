// marlox-cli: the program's core on the command line.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/AccountsCommand.h"
#include "cli/DaysCommand.h"
#include "cli/TableCommand.h"

namespace {

void PrintUsage() {
    std::cerr << "usage:\n"
                 "  marlox-cli days LOG [--date-format PATTERN] [--time-separator C]\n"
                 "  marlox-cli accounts [--appdata DIR]\n"
                 "  marlox-cli table ACCOUNT --from YYYY-MM-DD --to YYYY-MM-DD [--show-empty-days]\n"
                 "                   [--appdata DIR] [--date-format PATTERN] [--time-separator C]\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    const std::string_view command = argv[1];
    if (command == "days") return marlox::cli::RunDaysCommand(argc - 2, argv + 2);
    if (command == "accounts") return marlox::cli::RunAccountsCommand(argc - 2, argv + 2);
    if (command == "table") return marlox::RunTableCommand(argc - 2, argv + 2);
    if (command == "--help" || command == "-h" || command == "help") {
        PrintUsage();
        return 0;
    }
    std::cerr << "marlox-cli: unknown command '" << command << "'\n";
    PrintUsage();
    return 2;
}
