#pragma once
// marlox-cli table ACCOUNT --from YYYY-MM-DD --to YYYY-MM-DD ...: one fresh
// read of an account's log, printed as the event table the window shows.

#include <iosfwd>
#include <string>

#include "cli/CommandLine.h"

namespace marlox::cli {

int RunTableCommand(Arguments args, std::ostream& out, std::ostream& err);
std::string TableCommandUsage();

}  // namespace marlox::cli
