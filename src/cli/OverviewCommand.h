#pragma once
// marlox-cli overview --from YYYY-MM-DD --to YYYY-MM-DD ...: every account's
// log read afresh, printed as the overview window's table.

#include <iosfwd>
#include <string>

#include "cli/CommandLine.h"

namespace marlox::cli {

int RunOverviewCommand(Arguments args, std::ostream& out, std::ostream& err);
std::string OverviewCommandUsage();

}  // namespace marlox::cli
