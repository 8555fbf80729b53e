#pragma once
// The per-day event table of one account for a period: the rows the grid
// shows and the export writes, newest day record first, then "Итого". Rows
// hold numbers; their text is made where they are shown or written.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/ActionKinds.h"
#include "accounts/DateText.h"
#include "accounts/TDateTime.h"
#include "view/PeriodDays.h"

namespace marlox {

struct EventTableOptions {
    Period period;
    bool hideEmptyDays = true;  // "Не отображать дни без действий"
};

// The date, then one column per kind of action.
inline constexpr int kEventColumnCount = 1 + static_cast<int>(kActionKindCount);

// The header of `column`: "Дата", then the kinds' captions; empty for a
// column past the last.
std::string ColumnCaption(int column);

// The kind of action counted in `column`; none for the date column and for
// a column past the last.
std::optional<ActionKind> KindOfColumn(int column);

enum class EventRowKind { Header, Day, Totals };

struct EventRow {
    EventRowKind kind = EventRowKind::Day;
    std::string date;                                     // a day row's date in the regional short format
    std::array<std::int64_t, kActionKindCount> counts{};  // by ActionKind; the totals need 64 bits

    bool operator==(const EventRow&) const = default;
};

// A cell as the grid shows it and the export writes it: the captions in the
// header row; the date, or "Итого", then the counts in decimal.
std::string CellText(const EventRow& row, int column);

struct EventTable {
    EventRow header{EventRowKind::Header, {}, {}};
    std::vector<EventRow> days;                     // newest record first
    EventRow totals{EventRowKind::Totals, {}, {}};  // the sums of the rows shown
};

// The rows of ShowEvents for `account`.
EventTable BuildEventTable(const TAccounts& account, const EventTableOptions& options, const DateFormat& format);

}  // namespace marlox
