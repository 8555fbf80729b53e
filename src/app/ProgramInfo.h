#pragma once
// "marlox --help" and "marlox --version", answered before any window is made
// so that they work without a display.

#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace marlox {

// What `marlox --help` prints.
std::string ProgramUsage();

// When `args` (the arguments after the program's name) ask for the help or
// the version, writes it to `out` and returns the exit code. Otherwise returns
// nothing: the window opens and Qt takes the arguments it knows.
std::optional<int> AnswerInfoRequest(std::span<char* const> args, std::ostream& out);

}  // namespace marlox
