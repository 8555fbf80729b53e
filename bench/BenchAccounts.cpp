/*
 * Builds a test account with kMaxDays consecutive day records from a fixed first date, with counts
 * varying by day index.
 */
#include "BenchAccounts.h"

#include "accounts/DateText.h"

namespace marlox::bench {

TAccounts AccountOfFullDays() {
    TAccounts account;
    const TDateTime first = EncodeDate(2011, 1, 1);
    for (int i = 0; i < kMaxDays; ++i) {
        TDayEvents day;
        day.date = first + i;
        day.countAdd = 100 + i % 900;
        // Every seventh day has no removals and every fifth no likes, so some days lack a kind.
        day.countDel = i % 7 == 0 ? 0 : 50 + i % 400;
        day.countLike = i % 5 == 0 ? 0 : 300 + i % 700;
        account.Events.push_back(day);
    }
    account.DateCount = kMaxDays - 1;
    return account;
}

}  // namespace marlox::bench
