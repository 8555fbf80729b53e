#pragma once
// marlox-cli: the program's core on the command line. The commands, the
// program's help and version, and the dispatch to a command.

#include <iosfwd>
#include <string>

#include "cli/CommandLine.h"

namespace marlox::cli {

// `args` as given after the program's name, in UTF-8; what a command prints
// goes to `out`, faults to `err`. The exit code.
int RunMarloxCli(Arguments args, std::ostream& out, std::ostream& err);

// The commands, the grammar and the exit codes: what --help prints.
std::string ProgramHelp();
// "marlox 1.0.0.0": what --version prints.
std::string ProgramVersion();

}  // namespace marlox::cli
