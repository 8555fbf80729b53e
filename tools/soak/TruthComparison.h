#pragma once
// The soak run's verdict: the per-day counts the reader gave against the
// simulator's ground truth.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GroundTruth.h"
#include "accounts/AccountTable.h"

namespace marlox::soak {

// Day number -> counts, as the truth file has them.
using DayCounts = std::map<std::int64_t, sim::DayCounts>;

// The account's day records by day; records of one date add up.
DayCounts DaysOf(const TAccounts& account);

// One line per day on which the two disagree. A day without any action
// equals a day that is not listed: the reader lists days on which only a
// status line was written, the truth lists every day a line went to.
std::vector<std::string> CompareDays(const std::string& name, const DayCounts& truth, const DayCounts& read);

}  // namespace marlox::soak
