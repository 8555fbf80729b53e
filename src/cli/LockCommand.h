#pragma once

#include <iosfwd>
#include <string>

#include "cli/CommandLine.h"

namespace marlox::cli {

// marlox-cli lock LOG [--seconds N]: holds LOG against Korvex PRO's writes,
// with the lock the window takes, for N seconds (60 by default), then lets
// it go. SIGINT or SIGTERM lets it go early.
int RunLockCommand(Arguments args, std::ostream& out, std::ostream& err);
std::string LockCommandUsage();

}  // namespace marlox::cli
