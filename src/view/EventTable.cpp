/*
 * Builds the per-day event table from an account's day records in the period and gives each column
 * its caption and each cell its text. ColumnCaption, KindOfColumn and CellText share one column
 * layout: the date first, then one column per kind in kActionKinds order.
 */
#include "view/EventTable.h"

#include <algorithm>

namespace marlox {

namespace {

bool IsEmptyDay(const TDayEvents& day) {
    return std::all_of(kActionKinds.begin(), kActionKinds.end(),
                       [&day](const ActionKindInfo& kind) { return day.*kind.dayCount == 0; });
}

}  // namespace

std::string ColumnCaption(int column) {
    if (column == 0) return "Дата";
    const std::optional<ActionKind> kind = KindOfColumn(column);
    return kind ? std::string(Describe(*kind).caption) : std::string();
}

std::optional<ActionKind> KindOfColumn(int column) {
    if (column < 1 || column >= kEventColumnCount) return std::nullopt;
    // Column 1 holds the first entry of kActionKinds, so the order of the columns follows that
    // array.
    return kActionKinds[static_cast<std::size_t>(column - 1)].kind;
}

std::string CellText(const EventRow& row, int column) {
    if (row.kind == EventRowKind::Header) return ColumnCaption(column);
    if (column == 0) return row.kind == EventRowKind::Totals ? "Итого" : row.date;
    const std::optional<ActionKind> kind = KindOfColumn(column);
    // A column past the last gives an empty cell rather than reading outside counts.
    return kind ? std::to_string(row.counts[IndexOf(*kind)]) : std::string();
}

EventTable BuildEventTable(const TAccounts& account, const EventTableOptions& options, const DateFormat& format) {
    EventTable table;
    // 64-bit sums of 2000 days of 32-bit counts cannot overflow.
    ForEachDayIn(account, options.period, [&](const TDayEvents& day) {
        // A hidden empty day adds nothing to the totals, which keeps the totals equal to the sums
        // of the rows shown.
        if (options.hideEmptyDays && IsEmptyDay(day)) return;
        EventRow row{EventRowKind::Day, format.FormatDate(day.date), {}};
        for (const ActionKindInfo& kind : kActionKinds) {
            row.counts[IndexOf(kind.kind)] = day.*kind.dayCount;
            table.totals.counts[IndexOf(kind.kind)] += day.*kind.dayCount;
        }
        table.days.push_back(std::move(row));
    });
    return table;
}

}  // namespace marlox
