#pragma once

#include <iosfwd>
#include <string>

#include "cli/CommandLine.h"

namespace marlox::cli {

// marlox-cli days LOG: one fresh read of LOG, every day record as a line.
int RunDaysCommand(Arguments args, std::ostream& out, std::ostream& err);
std::string DaysCommandUsage();

}  // namespace marlox::cli
