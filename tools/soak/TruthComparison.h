#pragma once
// The soak run's verdict: the per-day counts the reader gave against the
// simulator's ground truth ("NAME;YYYY-MM-DD;follows;unfollows;likes").

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/AccountTable.h"

namespace marlox::soak {

struct Counts {
    long long follows = 0;
    long long unfollows = 0;
    long long likes = 0;
    bool operator==(const Counts&) const = default;
};

// ISO date -> counts.
using DayCounts = std::map<std::string, Counts>;

// Account name (UTF-8) -> its days; nullopt and `error` set on a malformed line.
std::optional<std::map<std::string, DayCounts>> ParseTruth(std::string_view text, std::string& error);

// The account's day records by date; records of one date add up.
DayCounts DaysOf(const TAccounts& account);

// One line per day on which the two disagree. A day without any action
// equals a day that is not listed: the reader lists days on which only a
// status line was written, the truth lists every day a line went to.
std::vector<std::string> CompareDays(const std::string& name, const DayCounts& truth, const DayCounts& read);

}  // namespace marlox::soak
