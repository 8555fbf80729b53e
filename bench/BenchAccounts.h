#pragma once
// Account tables for the benchmarks that show what has been read.

#include "accounts/AccountTable.h"

namespace marlox::bench {

// An account at its capacity of day records, each with actions of every
// kind on most days.
TAccounts AccountOfFullDays();

}  // namespace marlox::bench
