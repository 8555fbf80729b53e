#pragma once

namespace marlox::cli {
// marlox-cli accounts: the accounts discovery finds, in table order.
int RunAccountsCommand(int argc, char** argv);
}  // namespace marlox::cli
