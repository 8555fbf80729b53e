#pragma once
// marlox_actions_total: every action counted in an account's log since the
// watch began reading it, per kind. It only grows: a read that counts fewer
// (a day whose unfinished line was taken back) adds nothing until the counts
// pass what was seen, and a log read afresh after it was truncated or
// replaced adds what the new log holds.

#include <array>
#include <cstdint>

#include "accounts/AccountTable.h"
#include "accounts/ActionKinds.h"

namespace marlox::watch {

using KindTotals = std::array<std::uint64_t, kActionKindCount>;

// Every action of each kind in the account's day records.
KindTotals CountInRecords(const TAccounts& account);

class ActionTotals {
public:
    // After a completed read of the account; `readAfresh` as the reader said.
    void Update(const TAccounts& account, bool readAfresh);

    const KindTotals& Totals() const { return totals_; }

private:
    KindTotals totals_{};
    KindTotals seen_{};  // the most the records held since the last fresh read
};

}  // namespace marlox::watch
