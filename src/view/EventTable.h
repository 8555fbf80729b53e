#pragma once
// The per-day event table of one account for a period: the rows the grid
// shows and the export writes, newest day record first, then "Итого".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/DateText.h"
#include "accounts/TDateTime.h"

namespace marlox {

// A closed range of whole calendar days; times of day play no part.
struct Period {
    TDateTime begin = 0;
    TDateTime end = 0;
};

struct EventTableOptions {
    Period period;
    bool hideEmptyDays = true;  // "Не отображать дни без действий"
};

using EventRow = std::array<std::string, 4>;

struct EventTable {
    EventRow header;             // "Дата", "Подписки", "Отписки", "Лайки"
    std::vector<EventRow> days;  // newest record first
    EventRow totals;             // "Итого" and the sums of the rows shown
};

// The rows of ShowEvents for `account`.
EventTable BuildEventTable(const TAccounts& account, const EventTableOptions& options, const DateFormat& format);

}  // namespace marlox
