#pragma once
// What marlox-cli days prints for an account that has been read.

#include <string>

#include "accounts/AccountTable.h"

namespace marlox::cli {

// The header, one row per day record, with `withHours` one line per hour of
// the last record (hour;HH;follows;unfollows;likes), then the moments of the
// latest follow, unfollow and like.
std::string DaysText(const TAccounts& account, bool withHours);

}  // namespace marlox::cli
