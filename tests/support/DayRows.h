#pragma once
// An account's day records as text, so tests compare and print them whole.

#include <string>
#include <vector>

#include "accounts/AccountTable.h"

namespace marlox::testing {

// "YYYY-MM-DD #startLine hh:mm:ss follows/unfollows/likes"
std::string DayRow(const TDayEvents& day);
// Records 0..DateCount.
std::vector<std::string> DayRows(const TAccounts& account);

}  // namespace marlox::testing
