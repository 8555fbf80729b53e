/*
 * Turns an account's day records into per-day counts and compares them with the simulator's truth.
 * Each day on which the two differ becomes one readable line naming the account, the date and both
 * counts.
 */
#include "TruthComparison.h"

#include "accounts/DateText.h"

namespace marlox::soak {

namespace {

// Follows/unfollows/likes, for example 3/0/12.
std::string Describe(const sim::DayCounts& counts) {
    return std::to_string(counts.follows) + "/" + std::to_string(counts.unfollows) + "/" + std::to_string(counts.likes);
}

}  // namespace

DayCounts DaysOf(const TAccounts& account) {
    DayCounts days;
    // An account never read has no days.
    if (account.LastUpdateLog == 0) return days;
    // Records 0 through DateCount inclusive are read. Two records for one date add up, so 2 and 3
    // follows give 5.
    for (int i = 0; i <= account.DateCount; ++i) {
        const TDayEvents& record = account.Day(i);
        sim::DayCounts& day = days[static_cast<std::int64_t>(record.date)];
        day.follows += record.countAdd;
        day.unfollows += record.countDel;
        day.likes += record.countLike;
    }
    return days;
}

std::vector<std::string> CompareDays(const std::string& name, const DayCounts& truth, const DayCounts& read) {
    std::vector<std::string> differences;
    // A day present on only one side gets default counts on the other, and is reported only if the
    // counts differ.
    std::map<std::int64_t, std::pair<sim::DayCounts, sim::DayCounts>> both;
    for (const auto& [day, counts] : truth) both[day].first = counts;
    for (const auto& [day, counts] : read) both[day].second = counts;
    for (const auto& [day, pair] : both) {
        if (pair.first != pair.second) {
            differences.push_back(name + " " + FormatIsoDate(static_cast<TDateTime>(day)) + ": written " +
                                  Describe(pair.first) + ", read " + Describe(pair.second));
        }
    }
    return differences;
}

}  // namespace marlox::soak
