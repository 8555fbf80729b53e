#include "support/DayRows.h"

#include <cstdio>

#include "accounts/DateText.h"

namespace marlox::testing {

std::string DayRow(const TDayEvents& day) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s #%lld %s %d/%d/%d", FormatIsoDate(day.date).c_str(),
                  static_cast<long long>(day.startLine), FormatIsoTime(day.time).c_str(), day.countAdd, day.countDel,
                  day.countLike);
    return buffer;
}

std::vector<std::string> DayRows(const TAccounts& account) {
    std::vector<std::string> rows;
    for (int i = 0; i <= account.DateCount; ++i) rows.push_back(DayRow(account.Day(i)));
    return rows;
}

}  // namespace marlox::testing
