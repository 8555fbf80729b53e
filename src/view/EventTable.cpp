#include "view/EventTable.h"

#include <algorithm>

namespace marlox {

namespace {

bool InPeriod(TDateTime date, const Period& period) {
    const std::int64_t day = DayNumber(date);
    return day >= DayNumber(period.begin) && day <= DayNumber(period.end);
}

bool IsEmptyDay(const TDayEvents& day) { return day.countAdd == 0 && day.countDel == 0 && day.countLike == 0; }

}  // namespace

EventTable BuildEventTable(const TAccounts& account, const EventTableOptions& options, const DateFormat& format) {
    EventTable table;
    table.header = {"Дата", "Подписки", "Отписки", "Лайки"};

    // 64-bit sums: 2000 days of 32-bit counts cannot overflow them.
    std::int64_t totalAdd = 0, totalDel = 0, totalLike = 0;

    // An account never holds more than kMaxDays records, whatever DateCount says.
    const int last = std::min<int>(account.DateCount, kMaxDays - 1);
    for (int index = last; index >= 0; --index) {
        const TDayEvents& day = account.Day(index);
        if (options.hideEmptyDays && IsEmptyDay(day)) continue;
        if (!InPeriod(day.date, options.period)) continue;
        totalAdd += day.countAdd;
        totalDel += day.countDel;
        totalLike += day.countLike;
        table.days.push_back({format.FormatDate(day.date), std::to_string(day.countAdd), std::to_string(day.countDel),
                              std::to_string(day.countLike)});
    }

    table.totals = {"Итого", std::to_string(totalAdd), std::to_string(totalDel), std::to_string(totalLike)};
    return table;
}

}  // namespace marlox
