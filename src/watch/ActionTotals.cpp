/*
 * Sums each kind over every day record and turns growth of those sums into a total that never
 * falls.
 */
#include "watch/ActionTotals.h"

namespace marlox::watch {

KindTotals CountInRecords(const TAccounts& account) {
    KindTotals counts{};
    for (int index = 0; index <= account.DateCount; ++index) {
        const TDayEvents& day = account.Day(index);
        for (const ActionKindInfo& kind : kActionKinds) {
            const std::int32_t count = day.*kind.dayCount;
            // Counts of 0 or below add nothing.
            if (count > 0) counts[IndexOf(kind.kind)] += static_cast<std::uint64_t>(count);
        }
    }
    return counts;
}

void ActionTotals::Update(const TAccounts& account, bool readAfresh) {
    const KindTotals now = CountInRecords(account);
    for (std::size_t kind = 0; kind < kActionKindCount; ++kind) {
        // What was seen before a fresh read no longer stands against the log.
        if (readAfresh) seen_[kind] = 0;
        // Example: seen 10 and now 8 adds nothing; a later now of 12 adds 2. After a fresh read
        // seen starts from 0, so now 5 adds all 5.
        if (now[kind] <= seen_[kind]) continue;
        totals_[kind] += now[kind] - seen_[kind];
        seen_[kind] = now[kind];
    }
}

}  // namespace marlox::watch
