// marlox-cli: the program's core on the command line.

#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "cli/MarloxCli.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // The commands take UTF-8 arguments on every system.
    const std::vector<std::string> args = marlox::platform::CommandLineArguments(argc, argv);
    const std::span<const std::string> all(args);
    return marlox::cli::RunMarloxCli(all.empty() ? all : all.subspan(1), std::cout, std::cerr);
}
