#include "view/EventTable.h"

#include <algorithm>

#include "accounts/ActionKinds.h"

namespace marlox {

namespace {

bool InPeriod(TDateTime date, const Period& period) {
    const std::int64_t day = DayNumber(date);
    return day >= DayNumber(period.begin) && day <= DayNumber(period.end);
}

bool IsEmptyDay(const TDayEvents& day) {
    return std::all_of(kActionKinds.begin(), kActionKinds.end(),
                       [&day](const ActionKindInfo& kind) { return day.*kind.dayCount == 0; });
}

}  // namespace

std::string ColumnCaption(int column) {
    if (column == 0) return "Дата";
    if (column < 0 || column >= kEventColumnCount) return {};
    return std::string(kActionKinds[static_cast<std::size_t>(column - 1)].caption);
}

EventTable BuildEventTable(const TAccounts& account, const EventTableOptions& options, const DateFormat& format) {
    EventTable table;
    for (int column = 0; column < kEventColumnCount; ++column) {
        table.header[static_cast<std::size_t>(column)] = ColumnCaption(column);
    }

    // 64-bit sums: 2000 days of 32-bit counts cannot overflow them.
    std::array<std::int64_t, kActionKindCount> totals{};

    // An account never holds more than kMaxDays records, whatever DateCount says.
    const int last = std::min<int>(account.DateCount, kMaxDays - 1);
    for (int index = last; index >= 0; --index) {
        const TDayEvents& day = account.Day(index);
        if (options.hideEmptyDays && IsEmptyDay(day)) continue;
        if (!InPeriod(day.date, options.period)) continue;
        EventRow row{format.FormatDate(day.date)};
        for (const ActionKindInfo& kind : kActionKinds) {
            totals[IndexOf(kind.kind)] += day.*kind.dayCount;
            row[IndexOf(kind.kind) + 1] = std::to_string(day.*kind.dayCount);
        }
        table.days.push_back(std::move(row));
    }

    table.totals[0] = "Итого";
    for (const ActionKindInfo& kind : kActionKinds) {
        table.totals[IndexOf(kind.kind) + 1] = std::to_string(totals[IndexOf(kind.kind)]);
    }
    return table;
}

}  // namespace marlox
