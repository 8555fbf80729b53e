#pragma once
// An account's day records as text, so tests compare and print them whole.

#include <cstdint>
#include <string>
#include <vector>

#include "accounts/AccountTable.h"

namespace marlox::testing {

// "YYYY-MM-DD #startLine hh:mm:ss follows/unfollows/likes"
std::string DayRow(const TDayEvents& day);
// Records 0..DateCount.
std::vector<std::string> DayRows(const TAccounts& account);

}  // namespace marlox::testing

namespace marlox::testing {

// One day record as tests write it: its date and its three counts.
struct DayCounts {
    TDateTime date;
    std::int32_t add, del, like;
};

// Sets the account's records to `days`, in order.
void SetDays(TAccounts& account, const std::vector<DayCounts>& days);

}  // namespace marlox::testing
