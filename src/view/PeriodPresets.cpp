#include "view/PeriodPresets.h"

namespace marlox {

namespace {

Period Days(std::int64_t first, std::int64_t last) {
    return {static_cast<TDateTime>(first), static_cast<TDateTime>(last)};
}

// Monday to Sunday of the week holding `day`.
Period WeekOf(std::int64_t day) {
    // Day 0, 30 December 1899, was a Saturday: five days after a Monday.
    const std::int64_t sinceMonday = ((day + 5) % 7 + 7) % 7;
    const std::int64_t monday = day - sinceMonday;
    return Days(monday, monday + 6);
}

Period MonthOf(int year, int month) {
    return Days(DaysFromCivil(year, month, 1), DaysFromCivil(year, month, DaysInMonth(year, month)));
}

}  // namespace

std::optional<Period> PresetPeriod(int tag, TDateTime today) {
    const std::int64_t day = DayNumber(today);
    const CivilDate civil = CivilFromDays(day);
    switch (tag) {
        case 0:
            return Days(day, day);
        case 1:
            return Days(day - 1, day - 1);
        case 2:
            return WeekOf(day);
        case 3:
            return WeekOf(day - 7);
        case 4:
            return MonthOf(civil.year, civil.month);
        case 5:
            // Today minus one month may need its day clamped, but only the
            // month it lands in counts here.
            return civil.month == 1 ? MonthOf(civil.year - 1, 12) : MonthOf(civil.year, civil.month - 1);
        default:
            // The custom range, and any tag no button carries, leave the dates alone.
            return std::nullopt;
    }
}

}  // namespace marlox
