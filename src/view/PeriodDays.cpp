/*
 * Compares day numbers only, so times of day never change the answer.
 */
#include "view/PeriodDays.h"

namespace marlox {

bool InPeriod(TDateTime date, const Period& period) {
    const std::int64_t day = DayNumber(date);
    return day >= DayNumber(period.begin) && day <= DayNumber(period.end);
}

}  // namespace marlox
