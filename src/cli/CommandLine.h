#pragma once
// What every marlox-cli command does with its arguments before its own work:
// the help on --help, a usage error on anything wrong.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/OptionParser.h"

namespace marlox::cli {

// The command's arguments, after the command's name.
using Arguments = std::span<const std::string>;

// Parses `args`. None when the command is to go on; else the exit code, with
// the help written to `out` (--help) or the fault and the usage to `err`.
std::optional<int> ParseCommandLine(const OptionParser& parser, std::string_view about, Arguments args,
                                    std::ostream& out, std::ostream& err);

// "PROGRAM: MESSAGE" and the usage on `err`; the usage error's exit code.
int ReportUsageError(const OptionParser& parser, std::string_view message, std::ostream& err);

// "PROGRAM: MESSAGE" on `err`; `exitCode`.
int ReportFailure(const OptionParser& parser, std::string_view message, int exitCode, std::ostream& err);

}  // namespace marlox::cli
