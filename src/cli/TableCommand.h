#pragma once
// `marlox-cli table ACCOUNT --from YYYY-MM-DD --to YYYY-MM-DD ...`: one fresh
// read of an account's log, printed as the event table the window shows.

#include <iosfwd>
#include <string>
#include <vector>

namespace marlox {

// Exit codes as for every command (cli/CliOptions.h): 1 for a missing
// accounts folder, an unknown account or a log that cannot be read; 3 when
// the read stopped at a date or time that does not parse.
// `argv` holds the arguments after the word "table".
int RunTableCommand(int argc, char** argv);
int RunTableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marlox
