#pragma once
// Which day records of an account a period takes in: the one rule the event
// table and the overview both count by.

#include <algorithm>

#include "accounts/AccountTable.h"
#include "accounts/TDateTime.h"

namespace marlox {

// A closed range of whole calendar days; times of day play no part.
struct Period {
    TDateTime begin = 0;
    TDateTime end = 0;
};

// Whether the calendar day of `date` lies in `period`.
bool InPeriod(TDateTime date, const Period& period);

// Calls `visit` with each day record of `account` whose date lies in
// `period`, newest record first.
template <typename Visit>
void ForEachDayIn(const TAccounts& account, const Period& period, Visit&& visit) {
    // An account never holds more than kMaxDays records, whatever DateCount says.
    const int last = std::min<int>(account.DateCount, kMaxDays - 1);
    for (int index = last; index >= 0; --index) {
        const TDayEvents& day = account.Day(index);
        if (InPeriod(day.date, period)) visit(day);
    }
}

}  // namespace marlox
