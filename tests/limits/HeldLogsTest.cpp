/*
 * Checks AccountsWithHeldLog, which turns a BlockFileTable into one flag per account index, true
 * while some entry for that index currently holds its log file. Entries start pending and hold
 * nothing until TryNow or a Tick takes them. They count only after their file opens, and stop
 * counting once their minute has passed or when cancelled while still pending.
 */
#include <gtest/gtest.h>

#include <system_error>
#include <vector>

#include "limits/HeldLogs.h"
#include "limits/LimitTestSupport.h"

namespace marlox {
namespace {

using testing::At;
using testing::FakeOpener;
using testing::SecondsAfter;

TEST(HeldLogsTest, OnlyEntriesThatHoldTheLogOfAnAccountInTheTableCount) {
    FakeOpener opener;
    // The failing open keeps account 2 false after the tick while its neighbours turn true.
    opener.FailWith("/accounts/c/Log.txt", std::make_error_code(std::errc::permission_denied));
    BlockFileTable locks(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    locks.Add("/accounts/a/Log.txt", made, 1);
    locks.Add("/accounts/b/Log.txt", made, 3);
    locks.Add("/accounts/c/Log.txt", made, 2);   // its open fails
    locks.Add("/accounts/d/Log.txt", made, 7);   // past the table
    // Index 7 lies outside the five-slot result and leaves account 4 false; index -1 adds to no
    // slot.
    locks.Add("/accounts/e/Log.txt", made, -1);  // made for no account
    locks.Add("/accounts/f/Log.txt", made, 0);   // a second entry for account 0

    EXPECT_EQ(AccountsWithHeldLog(locks, 5), (std::vector<bool>(5, false))) << "pending entries hold nothing yet";
    locks.TryNow(6, made);
    locks.Tick(SecondsAfter(made, 0));
    // Entry 6 held at once, the others at the tick, but for c.
    EXPECT_EQ(AccountsWithHeldLog(locks, 5), (std::vector<bool>{true, true, false, true, false}));

    locks.Add("/accounts/f/Log.txt", SecondsAfter(made, 30), 4);
    locks.Tick(SecondsAfter(made, 35));
    // Account 4 turns true at 35 seconds even though the first f entry, for account 0, is still
    // inside its minute.
    EXPECT_EQ(AccountsWithHeldLog(locks, 5), (std::vector<bool>{true, true, false, true, true}));

    locks.Tick(SecondsAfter(made, 65));
    EXPECT_EQ(AccountsWithHeldLog(locks, 5), (std::vector<bool>{false, false, false, false, true}))
        << "released after their minute; the later entry still holds";
    // A zero-sized table yields an empty vector whatever entries exist.
    EXPECT_TRUE(AccountsWithHeldLog(locks, 0).empty());
}

TEST(HeldLogsTest, ACancelledEntryHoldsNothing) {
    FakeOpener opener;
    BlockFileTable locks(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    locks.Add("/accounts/a/Log.txt", made, 0);
    // Cancelling before any tick keeps the entry from being held at the later tick.
    locks.CancelPending(made);
    locks.Tick(SecondsAfter(made, 5));
    EXPECT_EQ(AccountsWithHeldLog(locks, 1), (std::vector<bool>{false}));
}

}  // namespace
}  // namespace marlox
