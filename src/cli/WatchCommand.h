#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "cli/CommandLine.h"

namespace marlox::cli {

// marlox-cli watch: the limit watch over every account, unattended, until
// SIGINT or SIGTERM (Ctrl+C or Ctrl+Break on Windows); one line on `out` per
// alert and per change of a log's hold or readability; with --metrics the
// figures for Prometheus. Every held log is let go before it returns.
int RunWatchCommand(Arguments args, std::ostream& out, std::ostream& err);
std::string WatchCommandUsage();

// The same, ended when `endRequested` first says so (asked between turns of
// the watch) rather than by a request from outside.
int RunWatchCommandUntil(Arguments args, std::ostream& out, std::ostream& err,
                         const std::function<bool()>& endRequested);

}  // namespace marlox::cli
