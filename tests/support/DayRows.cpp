/*
 * Turns day records into fixed one-line text that tests can compare and print, and builds an
 * account's records from the counts a test lists.
 */
#include "support/DayRows.h"

#include <cstdio>

#include "accounts/DateText.h"

namespace marlox::testing {

std::string DayRow(const TDayEvents& day) {
    char buffer[128];
    // A row longer than the 128-byte buffer is cut short by snprintf.
    std::snprintf(buffer, sizeof buffer, "%s #%lld %s %d/%d/%d", FormatIsoDate(day.date).c_str(),
                  static_cast<long long>(day.startLine), FormatIsoTime(day.time).c_str(), day.countAdd, day.countDel,
                  day.countLike);
    return buffer;
}

std::vector<std::string> DayRows(const TAccounts& account) {
    std::vector<std::string> rows;
    // The bound is inclusive because DateCount holds the index of the last record, not the number
    // of records.
    for (int i = 0; i <= account.DateCount; ++i) rows.push_back(DayRow(account.Day(i)));
    return rows;
}

}  // namespace marlox::testing

namespace marlox::testing {

void SetDays(TAccounts& account, const std::vector<DayCounts>& days) {
    account.Events.clear();
    for (const DayCounts& d : days) {
        // Only the date and the three counts are set; startLine and time keep their defaults.
        TDayEvents record;
        record.date = d.date;
        record.countAdd = d.add;
        record.countDel = d.del;
        record.countLike = d.like;
        account.Events.push_back(record);
    }
    // For n days DateCount is n-1. An empty list leaves Events empty and DateCount at 0.
    account.DateCount = days.empty() ? 0 : static_cast<std::int32_t>(days.size()) - 1;
}

}  // namespace marlox::testing
