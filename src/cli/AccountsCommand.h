#pragma once

#include <iosfwd>
#include <string>

#include "cli/CommandLine.h"

namespace marlox::cli {

// marlox-cli accounts: the accounts discovery finds, in table order.
int RunAccountsCommand(Arguments args, std::ostream& out, std::ostream& err);
std::string AccountsCommandUsage();

}  // namespace marlox::cli
