/*
 * Tests BlockFileTable, which keeps numbered entries, from 1 up, each naming a log to hold until
 * one minute after the entry's time. Add queues an entry as Pending. Tick opens and releases
 * entries and returns the BlockEvents to report, while TryNow, CancelPending, ForgetAccounts and
 * ReleaseAll act between ticks. Most cases inject FakeOpener, which records tries, holds and
 * closes and can fail or throw, or FakeWineHolders, whose holds are separate programs that answer
 * on a later tick, so an entry passes through Starting. A failure is told once as OpenFailed and
 * later once as FailureCleared, while the entry is retried at each tick; the last cases hold real
 * files with the platform's lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "limits/BlockFileTable.h"
#include "limits/LimitTestSupport.h"
#include "limits/LogHold.h"
#include "platform/platform.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::At;
using testing::FakeOpener;
using testing::FakeWineHolders;
using testing::SecondsAfter;

const std::filesystem::path kLogA = "/accounts/a/Log.txt";
const std::filesystem::path kLogB = "/accounts/b/Log.txt";

// Reducing a tick's events to their kinds lets a test compare the whole output, in order, against
// a short list.
std::vector<BlockEventKind> Kinds(const std::vector<BlockEvent>& events) {
    std::vector<BlockEventKind> kinds;
    for (const BlockEvent& event : events) kinds.push_back(event.kind);
    return kinds;
}

// ------------------------------------------------------------- schedule

// An entry made at 12:00:00 and ticks every 5 seconds from `firstTick`
// seconds after it: the tick (seconds after the entry) that opens the log
// and the one that releases it.
struct ScheduleCase {
    const char* name;
    // Seconds after the entry of the first tick; later ticks follow every 5 seconds up to 120.
    int firstTick;
    int openedAt;
    int releasedAt;
};

// gtest prints a failing parameter through PrintTo, so only the case name is shown rather than
// every field.
void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class BlockScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

// Release needs more than 60 seconds since the entry and at least one tick after the open: with
// ticks at 3, 8, …, 58, 63 it opens at 3 and goes at 63, the first tick past 12:01:00.
TEST_P(BlockScheduleTest, OpensAtTheFirstTickAndReleasesAtTheFirstTickMoreThanAMinuteOn) {
    const ScheduleCase& c = GetParam();
    FakeOpener opener;
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    ASSERT_EQ(table.Add(kLogA, made), 1);
    EXPECT_TRUE(opener.Tries().empty()) << "opened before the first tick";

    std::optional<int> openedAt, releasedAt;
    for (int second = c.firstTick; second <= 120; second += 5) {
        for (const BlockEvent& event : table.Tick(SecondsAfter(made, second))) {
            EXPECT_EQ(event.index, 1);
            EXPECT_EQ(event.path, kLogA);
            if (event.kind == BlockEventKind::Held) openedAt = second;
            if (event.kind == BlockEventKind::Released) releasedAt = second;
        }
        // For as long as the entry is held, the log must have exactly one open hold at every tick.
        if (openedAt && !releasedAt) {
            EXPECT_EQ(opener.OpenHolds(kLogA), 1) << "at " << second;
        }
    }
    EXPECT_EQ(openedAt, c.openedAt);
    EXPECT_EQ(releasedAt, c.releasedAt);
    // One try across ticks up to 120 seconds shows that a released entry is never opened again.
    EXPECT_EQ(opener.Tries().size(), 1u);
    EXPECT_EQ(opener.OpenHolds(kLogA), 0);
    EXPECT_EQ(opener.Closes(), 1);
    // The table is indexed from 1, matching the index Add returned.
    EXPECT_EQ(table[1].state, BlockState::Released);
    EXPECT_EQ(table.HeldCount(), 0);
}

// Ticks at 0, 5, …, 60, 65 show that exactly 60 seconds still holds; a first tick at 61 opens, and
// the release waits for 66 though the minute is already up.
INSTANTIATE_TEST_SUITE_P(Cases, BlockScheduleTest,
                         ::testing::Values(ScheduleCase{"ticks_at_3_8_13", 3, 3, 63},
                                           ScheduleCase{"tick_exactly_at_60_keeps_it", 0, 0, 65},
                                           ScheduleCase{"first_tick_5_seconds_on", 5, 5, 65},
                                           ScheduleCase{"first_tick_a_minute_late", 61, 61, 66}),
                         marlox::testing::CaseName<ScheduleCase>);

// ------------------------------------------------------------- trying at once

TEST(BlockFileTableTest, TryNowHoldsAtOnceAndKeepsTheMinuteFromTheEntry) {
    FakeOpener opener;
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogB, made);
    // The third argument is an account id carried into the entry's events; the returned index is 2
    // because kLogB took 1.
    ASSERT_EQ(table.Add(kLogA, made, 4), 2);

    // TryNow opens only the given entry, straight away, without waiting for a tick.
    const auto events = table.TryNow(2, made);

    ASSERT_EQ(Kinds(events), std::vector{BlockEventKind::Held});
    EXPECT_EQ(events[0].index, 2);
    EXPECT_EQ(events[0].accountId, 4);
    // holdEnd is the entry's time plus one minute, 12:01:00, regardless of when the open happened.
    EXPECT_DOUBLE_EQ(events[0].holdEnd, At(12, 1, 0));
    EXPECT_EQ(opener.OpenHolds(kLogA), 1);
    EXPECT_EQ(opener.OpenHolds(kLogB), 0) << "another entry served before its tick";
    EXPECT_EQ(table[1].state, BlockState::Pending);
    EXPECT_TRUE(table.TryNow(2, SecondsAfter(made, 1)).empty()) << "a held entry opened twice";

    // Entry 1 still waits for its own tick, at 3 seconds.
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 3))), std::vector{BlockEventKind::Held}) << "entry 1 at its tick";
    EXPECT_EQ(opener.OpenHolds(kLogA), 1);
    EXPECT_TRUE(table.Tick(SecondsAfter(made, 58)).empty());
    // At 63 both entries are past 12:01:00 and go in the same tick; opening early gives entry 2 no
    // extra time.
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 63))),
              (std::vector{BlockEventKind::Released, BlockEventKind::Released}));
    // Two tries: one by TryNow and one at the tick at 3.
    EXPECT_EQ(opener.Tries().size(), 2u);
}

TEST(BlockFileTableTest, TryNowThatFailsIsToldOnceAndLeftToTheTicks) {
    FakeOpener opener;
    opener.FailWith(kLogA, std::make_error_code(std::errc::resource_unavailable_try_again));
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made, 2);

    // A failing TryNow tells OpenFailed with the opener's error code and leaves the entry Pending
    // for the ticks to retry.
    const auto events = table.TryNow(1, made);
    ASSERT_EQ(Kinds(events), std::vector{BlockEventKind::OpenFailed});
    EXPECT_EQ(events[0].error, std::errc::resource_unavailable_try_again);
    EXPECT_TRUE(table.Tick(SecondsAfter(made, 5)).empty()) << "the failure told again";
    EXPECT_EQ(table[1].state, BlockState::Pending);

    // Once healed, the tick tells FailureCleared ahead of Held, so the earlier failure is
    // withdrawn in the same tick that holds.
    opener.Heal(kLogA);
    const auto healed = table.Tick(SecondsAfter(made, 10));
    ASSERT_EQ(Kinds(healed), (std::vector{BlockEventKind::FailureCleared, BlockEventKind::Held}));
    EXPECT_DOUBLE_EQ(healed[1].holdEnd, At(12, 1, 0)) << "measured from the entry, not from the late open";
}

TEST(BlockFileTableTest, TryNowLeavesEntriesThatAreNotPendingAndIndexesOutsideAlone) {
    FakeOpener opener;
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made);
    table.CancelPending(made);
    // 0 and -1 lie below the 1-based range, 2 lies past the single entry, and 1 is Cancelled; none
    // is tried.
    for (int index : {0, 1, 2, -1}) EXPECT_TRUE(table.TryNow(index, made).empty()) << index;
    EXPECT_TRUE(opener.Tries().empty());
    EXPECT_EQ(table[1].state, BlockState::Cancelled);
}

// ------------------------------------------------------------- holds confirmed later

// A hold inside a Wine prefix, made at 12:00:00 and ticked every 5 seconds
// from 1 second after; after the first tick its Windows program gives
// `reply`. Over all the ticks exactly one event is told, at `toldAt`.
struct StartingCase {
    const char* name;
    FakeWineHolders::Reply reply;
    // Ticks run at 6, 11, 16, … up to lastTick, and toldAt is one of them.
    int lastTick;
    int toldAt;
    BlockEventKind told;
    std::error_code error;  // of an OpenFailed
    BlockState stateAfter;
    int started;  // holders started over all the ticks
    int running;  // holders running after the last tick
};

void PrintTo(const StartingCase& c, std::ostream* os) { *os << c.name; }

class StartingHoldTest : public ::testing::TestWithParam<StartingCase> {};

// The tick at 1 second starts the program and tells nothing; the entry stays Starting until a
// later tick reads the reply.
TEST_P(StartingHoldTest, TicksAskWithoutWaitingAndTellTheOutcomeOnce) {
    const StartingCase& c = GetParam();
    FakeWineHolders holders;
    BlockFileTable table(holders.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made, 3);

    EXPECT_TRUE(table.Tick(SecondsAfter(made, 1)).empty()) << "told before the program answered";
    EXPECT_EQ(table[1].state, BlockState::Starting);
    EXPECT_EQ(table.HeldCount(), 0) << "held before the program said so";
    EXPECT_EQ(holders.Running(), 1);
    // The reply is set only after the first tick, so the program already running is the one that
    // answers.
    holders.ReplyWith(c.reply);

    std::vector<std::pair<int, BlockEvent>> told;
    // Each tick only looks at what the program has said so far; LongestWait checks below that none
    // blocked on it.
    for (int second = 6; second <= c.lastTick; second += 5) {
        for (const BlockEvent& event : table.Tick(SecondsAfter(made, second))) told.emplace_back(second, event);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, c.toldAt);
    const BlockEvent& event = told[0].second;
    EXPECT_EQ(event.kind, c.told);
    EXPECT_EQ(event.accountId, 3);
    EXPECT_EQ(event.error, c.error) << event.error.message();
    if (c.told == BlockEventKind::Held) {
        EXPECT_DOUBLE_EQ(event.holdEnd, At(12, 1, 0)) << "measured from the entry, not from the answer";
    }
    EXPECT_EQ(table[1].state, c.stateAfter);
    EXPECT_EQ(holders.Started(), c.started);
    EXPECT_EQ(holders.Running(), c.running);
    EXPECT_EQ(holders.LongestWait(), std::chrono::milliseconds(0)) << "a tick waited for the program";
}

// Counting the starts shows the retries: the refusing case starts three programs by 16 seconds and
// leaves none running, yet OpenFailed is told once, at 6.
INSTANTIATE_TEST_SUITE_P(Cases, StartingHoldTest,
                         ::testing::Values(StartingCase{"held_line_on_a_later_tick",
                                                        FakeWineHolders::Reply::Held,
                                                        56,
                                                        6,
                                                        BlockEventKind::Held,
                                                        {},
                                                        BlockState::Held,
                                                        1,
                                                        1},
                                           // Retried at the next tick, whose holder refuses too: told once.
                                           StartingCase{"child_exits_refusing", FakeWineHolders::Reply::Refuses, 16, 6,
                                                        BlockEventKind::OpenFailed,
                                                        std::make_error_code(std::errc::resource_unavailable_try_again),
                                                        BlockState::Pending, 3, 0},
                                           // Ended after 20 seconds without an answer, started again at the next
                                           // tick, ended again 25 seconds later: told once.
                                           StartingCase{"child_never_answers", FakeWineHolders::Reply::Silent, 56, 26,
                                                        BlockEventKind::OpenFailed,
                                                        make_error_code(WineHoldError::NoAnswer), BlockState::Pending,
                                                        2, 0}),
                         marlox::testing::CaseName<StartingCase>);

TEST(StartingHoldTest, ALateAnswerAfterAFailureClearsItAndTheMinuteIsUpAtTheNextTick) {
    FakeWineHolders holders;
    BlockFileTable table(holders.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made);
    holders.ReplyWith(FakeWineHolders::Reply::Refuses);
    // A refusing program is told as failed in the same tick that started it.
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 1))), std::vector{BlockEventKind::OpenFailed});
    EXPECT_EQ(holders.Running(), 0) << "a refusing holder was kept";

    holders.ReplyWith(FakeWineHolders::Reply::Silent);
    // At 56 the Pending entry starts a silent program; nothing is told, since the failure was
    // already reported.
    EXPECT_TRUE(table.Tick(SecondsAfter(made, 56)).empty());
    holders.ReplyWith(FakeWineHolders::Reply::Held);
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 61))),
              (std::vector{BlockEventKind::FailureCleared, BlockEventKind::Held}));
    // Held at 61, already past 12:01:00, it is still released only at the next tick, 66, as in the
    // schedule cases.
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 66))), std::vector{BlockEventKind::Released});
    EXPECT_EQ(holders.Running(), 0) << "the holder outlived the release";
}

TEST(StartingHoldTest, TryNowStartsTheHoldAndReturnsBeforeTheAnswer) {
    FakeWineHolders holders;
    BlockFileTable table(holders.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made, 1);

    // TryNow only starts the program and returns no event; the outcome arrives through a later
    // tick.
    EXPECT_TRUE(table.TryNow(1, made).empty());
    EXPECT_EQ(table[1].state, BlockState::Starting);
    EXPECT_EQ(holders.Started(), 1);
    EXPECT_TRUE(table.TryNow(1, SecondsAfter(made, 1)).empty());
    EXPECT_EQ(holders.Started(), 1) << "a starting hold started twice";

    holders.ReplyWith(FakeWineHolders::Reply::Held);
    // The first tick after the reply tells Held, having read the answer without waiting.
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 5))), std::vector{BlockEventKind::Held});
    EXPECT_EQ(holders.LongestWait(), std::chrono::milliseconds(0));
}

// Ending the table or "Сбросить все ошибки" while a hold starts: its program
// is ended, nothing was held so no release is told, and it is not tried again.
TEST(StartingHoldTest, ReleaseOrCancelWhileStartingEndsTheProgram) {
    using End = std::vector<BlockEvent> (BlockFileTable::*)(TDateTime);
    // The same scenario runs through a member-function pointer once for ReleaseAll and once for
    // CancelPending.
    for (const End end : {&BlockFileTable::ReleaseAll, &BlockFileTable::CancelPending}) {
        FakeWineHolders holders;
        BlockFileTable table(holders.Opener());
        const TDateTime made = At(12, 0, 0);
        table.Add(kLogA, made);
        table.Add(kLogB, made);
        holders.ReplyWith(FakeWineHolders::Reply::Refuses);
        table.TryNow(2, made);  // told as failed
        holders.ReplyWith(FakeWineHolders::Reply::Silent);
        // At 1 second entry 1 starts and entry 2, failed and Pending again, starts anew, so two
        // silent programs run.
        table.Tick(SecondsAfter(made, 1));
        ASSERT_EQ(table[1].state, BlockState::Starting);
        ASSERT_EQ(table[2].state, BlockState::Starting);
        ASSERT_EQ(holders.Running(), 2);

        // Only entry 2 had a told failure, so only it gets FailureCleared; no Released is told
        // because nothing was held.
        const auto events = (table.*end)(SecondsAfter(made, 3));
        ASSERT_EQ(Kinds(events), std::vector{BlockEventKind::FailureCleared});
        EXPECT_EQ(events[0].index, 2);
        EXPECT_EQ(holders.Running(), 0);
        holders.ReplyWith(FakeWineHolders::Reply::Held);
        EXPECT_TRUE(table.Tick(SecondsAfter(made, 6)).empty());
        EXPECT_TRUE(table.Tick(SecondsAfter(made, 11)).empty());
        // The three starts are entry 2 by TryNow and both entries at 1 second; the ticks after the
        // end add none.
        EXPECT_EQ(holders.Started(), 3) << "started again after the end";
        EXPECT_EQ(table.HeldCount(), 0);
        // Both end Released; under CancelPending a cancelled entry becomes Released at the next
        // tick, as the cancel test also shows.
        EXPECT_EQ(table[1].state, BlockState::Released);
        EXPECT_EQ(table[2].state, BlockState::Released);
    }
}

// ------------------------------------------------------------- failures

TEST(BlockFileTableTest, MissingLogIsRetriedAtEveryTickAndReportedOnce) {
    FakeOpener opener;
    opener.FailWith(kLogA, std::make_error_code(std::errc::no_such_file_or_directory));
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made, 7);

    // The first tick, at 3 seconds, tries the log and tells the failure with the entry's account
    // id 7.
    const auto first = table.Tick(SecondsAfter(made, 3));
    ASSERT_EQ(Kinds(first), std::vector{BlockEventKind::OpenFailed});
    EXPECT_EQ(first[0].error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(first[0].accountId, 7);
    EXPECT_EQ(table[1].openError, std::errc::no_such_file_or_directory);
    // Ticks at 8, 13, 18 and 23 each try again and tell nothing.
    for (int second = 8; second <= 23; second += 5) {
        EXPECT_TRUE(table.Tick(SecondsAfter(made, second)).empty()) << "reported again at " << second;
    }
    // 5 is the tick at 3 plus the four at 8 to 23.
    EXPECT_EQ(opener.Tries().size(), 5u) << "one try per tick";
    EXPECT_EQ(table[1].state, BlockState::Pending);

    opener.Heal(kLogA);
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 28))),
              (std::vector{BlockEventKind::FailureCleared, BlockEventKind::Held}));
    // openError is emptied in the same tick that tells FailureCleared.
    EXPECT_FALSE(table[1].openError);
    // Measured from the entry, not from the late open.
    EXPECT_TRUE(table.Tick(SecondsAfter(made, 58)).empty());
    // Opened at 28 yet released at 63, the first tick past 12:01:00.
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 63))), std::vector{BlockEventKind::Released});
}

TEST(BlockFileTableTest, AnEntryThatKeepsFailingHoldsUpNoOther) {
    FakeOpener opener;
    // The open for kLogA throws; the tick turns that into an OpenFailed carrying some nonzero
    // error and goes on to entry 2.
    opener.ThrowFor(kLogA);
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made);  // its open throws
    table.Add(kLogB, made);

    const auto first = table.Tick(SecondsAfter(made, 3));
    ASSERT_EQ(Kinds(first), (std::vector{BlockEventKind::OpenFailed, BlockEventKind::Held}));
    EXPECT_EQ(first[0].index, 1);
    EXPECT_TRUE(first[0].error);
    EXPECT_EQ(first[1].index, 2);
    std::optional<int> releasedAt;
    for (int second = 8; second <= 90; second += 5) {
        for (const BlockEvent& event : table.Tick(SecondsAfter(made, second))) {
            if (event.kind == BlockEventKind::Released && event.index == 2) releasedAt = second;
        }
    }
    // Entry 2 keeps the usual schedule, held at 3 and released at 63, despite entry 1 failing
    // beside it.
    EXPECT_EQ(releasedAt, 63);
    EXPECT_EQ(table[1].state, BlockState::Pending);
    // 18 is the tick at 3 plus the 17 ticks from 8 to 88.
    EXPECT_EQ(std::count(opener.Tries().begin(), opener.Tries().end(), kLogA), 18) << "tried at every tick";
}

// ------------------------------------------------------------- cancel

TEST(BlockFileTableTest, CancelEmptiesPendingEntriesUnopenedAndLeavesHeldOnesToTheirTime) {
    FakeOpener opener;
    opener.FailWith(kLogB, std::make_error_code(std::errc::no_such_file_or_directory));
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made);
    table.Add(kLogB, made);
    table.Tick(SecondsAfter(made, 3));  // A held, B failed
    // This second entry for kLogA, made at 4 seconds, is still Pending because no tick has run
    // since.
    table.Add(kLogA, SecondsAfter(made, 4));
    ASSERT_EQ(table[1].state, BlockState::Held);

    const auto cancelled = table.CancelPending(SecondsAfter(made, 5));
    // Only entry 2 had a told failure, so it alone gets FailureCleared; entry 3 is cancelled
    // without an event and held entry 1 is left alone.
    ASSERT_EQ(Kinds(cancelled), std::vector{BlockEventKind::FailureCleared});
    EXPECT_EQ(cancelled[0].index, 2);
    EXPECT_EQ(table[1].state, BlockState::Held);
    EXPECT_EQ(table[2].state, BlockState::Cancelled);
    EXPECT_EQ(table[3].state, BlockState::Cancelled);
    const std::size_t triesBefore = opener.Tries().size();
    const int closesBefore = opener.Closes();

    // Entry 3 is 4 seconds old: a cancelled entry goes at the next tick
    // whatever its age, without the minute a held one keeps.
    EXPECT_TRUE(table.Tick(SecondsAfter(made, 8)).empty());
    EXPECT_EQ(table[2].state, BlockState::Released);
    EXPECT_EQ(table[3].state, BlockState::Released);
    EXPECT_EQ(table[1].state, BlockState::Held);
    EXPECT_EQ(opener.Tries().size(), triesBefore) << "a cancelled entry's log was opened";
    EXPECT_EQ(opener.Closes(), closesBefore);
    // kLogA is still held once, by entry 1, until its minute ends.
    EXPECT_EQ(opener.OpenHolds(kLogA), 1);
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 63))), std::vector{BlockEventKind::Released});
    // Nothing is Pending by then, so a second cancel has nothing to tell.
    EXPECT_TRUE(table.CancelPending(SecondsAfter(made, 64)).empty());
}

TEST(BlockFileTableTest, ForgettingTheAccountsCancelsPendingEntriesAndKeepsHeldLogsNamelessly) {
    FakeOpener opener;
    opener.FailWith(kLogB, std::make_error_code(std::errc::resource_unavailable_try_again));
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made, 0);
    table.Add(kLogB, made, 1);
    table.Tick(SecondsAfter(made, 1));  // A held, B failed
    ASSERT_EQ(table[1].state, BlockState::Held);

    // ForgetAccounts cancels the Pending entry and, as checked below, sets the account id of both
    // entries to -1, held or not.
    table.ForgetAccounts(SecondsAfter(made, 2));

    EXPECT_EQ(table[1].state, BlockState::Held);
    EXPECT_EQ(table[2].state, BlockState::Cancelled);
    for (int index : {1, 2}) EXPECT_EQ(table[index].accountId, -1) << index;
    opener.Heal(kLogB);
    // Entry 2 is Cancelled, so its healed log is not opened and its removal tells nothing.
    EXPECT_TRUE(table.Tick(SecondsAfter(made, 6)).empty()) << "the old account's entry was served";
    EXPECT_EQ(opener.OpenHolds(kLogB), 0);
    EXPECT_EQ(opener.OpenHolds(kLogA), 1) << "the held log let go before its time";
    // At 61, past the minute, entry 1 is released with account id -1 but still with its path, so
    // the release can be reported without an account.
    const auto released = table.Tick(SecondsAfter(made, 61));
    ASSERT_EQ(Kinds(released), std::vector{BlockEventKind::Released});
    EXPECT_EQ(released[0].accountId, -1);
    EXPECT_EQ(released[0].path, kLogA);
}

TEST(BlockFileTableTest, ReleaseAllClosesHeldLogsAtOnceAndOpensNothingMore) {
    FakeOpener opener;
    opener.FailWith(kLogB, std::make_error_code(std::errc::permission_denied));
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made);
    table.Add(kLogB, made);
    table.Tick(SecondsAfter(made, 1));  // A held, B failed
    // Entry 3 is Pending when ReleaseAll comes, and it never opens.
    table.Add(kLogA, SecondsAfter(made, 2));
    ASSERT_EQ(opener.OpenHolds(kLogA), 1);

    // Ten seconds in: long before the minute is up.
    const auto events = table.ReleaseAll(SecondsAfter(made, 10));
    // Entry 2's told failure is cleared first, then held entry 1 is released; entry 3 tells
    // nothing, having never opened.
    EXPECT_EQ(Kinds(events), (std::vector{BlockEventKind::FailureCleared, BlockEventKind::Released}));
    EXPECT_EQ(events.back().index, 1);
    EXPECT_EQ(opener.OpenHolds(kLogA), 0);
    EXPECT_EQ(table.HeldCount(), 0);
    // Every entry, whether held, failed or Pending, ends Released.
    for (int index = 1; index <= table.BlockCount(); ++index) EXPECT_EQ(table[index].state, BlockState::Released);

    const std::size_t triesBefore = opener.Tries().size();
    // After ReleaseAll, neither a tick nor a second ReleaseAll does anything.
    EXPECT_TRUE(table.Tick(SecondsAfter(made, 15)).empty());
    EXPECT_TRUE(table.ReleaseAll(SecondsAfter(made, 16)).empty());
    EXPECT_EQ(opener.Tries().size(), triesBefore) << "a log was opened after the release";
}

// ------------------------------------------------------------- table

TEST(BlockFileTableTest, ReleasedEntriesStayEmptyAndNewOnesTakeTheNextIndex) {
    FakeOpener opener;
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    table.Add(kLogA, made);
    table.Tick(SecondsAfter(made, 1));
    // Held at 1 and released at 61, the first tick past the minute.
    table.Tick(SecondsAfter(made, 61));
    ASSERT_EQ(table[1].state, BlockState::Released);

    // Released entries keep their indexes, so the new entry takes 2 rather than reusing 1.
    EXPECT_EQ(table.Add(kLogA, SecondsAfter(made, 70)), 2);
    EXPECT_EQ(table.BlockCount(), 2);
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 71))), std::vector{BlockEventKind::Held});
    EXPECT_EQ(table[1].state, BlockState::Released);
    EXPECT_EQ(table[2].state, BlockState::Held);
}

TEST(BlockFileTableTest, AFullTableRefusesTheNextEntryAndKeepsTheOthers) {
    FakeOpener opener;
    BlockFileTable table(opener.Opener());
    const TDateTime made = At(12, 0, 0);
    // Each add up to kMaxBlockEntries returns its own index, 1 upward, all for the same log.
    for (int i = 1; i <= kMaxBlockEntries; ++i) ASSERT_EQ(table.Add(kLogA, made), i);

    // A full table returns 0, and the refused entry is not stored, so the last entry still names
    // kLogA.
    EXPECT_EQ(table.Add(kLogB, made), 0);
    EXPECT_EQ(table.BlockCount(), kMaxBlockEntries);
    EXPECT_EQ(table[kMaxBlockEntries].FilePath, kLogA);
    table.Tick(SecondsAfter(made, 1));
    // Every entry holds the same log at once; none conflicts with another.
    EXPECT_EQ(table.HeldCount(), kMaxBlockEntries);
    EXPECT_EQ(opener.OpenHolds(kLogB), 0);
}

// Three error codes map to fixed reasons; any other code falls back to platform::ErrorText.
TEST(LockFailureNoteTest, NamesTheAccountAndAReasonTheUserCanActOn) {
    EXPECT_EQ(LockFailureNote("alice", std::make_error_code(std::errc::resource_unavailable_try_again)),
              "Не удаётся заблокировать лог аккаунта alice: лог открыт на запись другой программой");
    EXPECT_EQ(LockFailureNote("Вася", std::make_error_code(std::errc::no_such_file_or_directory)),
              "Не удаётся заблокировать лог аккаунта Вася: лог не найден");
    EXPECT_EQ(LockFailureNote("a", std::make_error_code(std::errc::permission_denied)),
              "Не удаётся заблокировать лог аккаунта a: нет доступа к логу");
    const std::error_code other = std::make_error_code(std::errc::io_error);
    EXPECT_EQ(LockFailureNote("a", other), "Не удаётся заблокировать лог аккаунта a: " + platform::ErrorText(other));
}

// Hold ends are day fractions: 23:59:30 plus a minute wraps to 00:00:30, and 0.4 seconds past
// 08:01:00 still prints 08:01:00, in whole seconds.
TEST(LockHeldNoteTest, TellsTheTimeOfDayTheHoldEnds) {
    struct {
        TDateTime holdEnd;
        const char* note;
    } const cases[] = {
        {At(12, 1, 0), "Задача остановлена: лог удерживается до 12:01:00"},
        {At(9, 5, 7), "Задача остановлена: лог удерживается до 09:05:07"},
        {HoldEnd(At(23, 59, 30)), "Задача остановлена: лог удерживается до 00:00:30"},
        {HoldEnd(At(8, 0, 0) + 0.4 / kSecondsPerDay), "Задача остановлена: лог удерживается до 08:01:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(LockHeldNote(c.holdEnd), c.note);
}

// ------------------------------------------------------------- real logs

TEST(BlockFileTableTest, TwoEntriesHoldOneRealLogEachOnItsOwnSchedule) {
    marlox::testing::TempDir temp;
    const auto log = temp.Write("acc/Log.txt", "------- Запуск от 12:00 16.06.2016\r\n");
    BlockFileTable table;  // the platform's own lock
    const TDateTime made = At(12, 0, 0);
    table.Add(log, made);
    std::error_code error;
    // Before any tick the entry is only queued, so another writer can still append.
    ASSERT_TRUE(platform::AppendSharedWrite(log, "[12:00:01] a\r\n", error)) << error.message();

    table.Tick(SecondsAfter(made, 3));
    EXPECT_EQ(table.HeldCount(), 1);
    // While the log is held, a shared-write append fails with resource_unavailable_try_again.
    EXPECT_FALSE(platform::AppendSharedWrite(log, "[12:00:04] b\r\n", error)) << "written while held";
    EXPECT_EQ(error, std::errc::resource_unavailable_try_again);
    table.Add(log, SecondsAfter(made, 10));  // a new alert while the first still holds
    // The second entry opens the file while the first still holds it, and only Held is told, so
    // two holds of one log coexist.
    const auto both = table.Tick(SecondsAfter(made, 13));
    EXPECT_EQ(Kinds(both), std::vector{BlockEventKind::Held}) << "the second open conflicted with the first";
    EXPECT_EQ(table.HeldCount(), 2);

    // At 63 only entry 1, made at 0, is past its minute; entry 2, made at 10, keeps holding.
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 63))), std::vector{BlockEventKind::Released});
    EXPECT_EQ(table[1].state, BlockState::Released);
    EXPECT_FALSE(platform::AppendSharedWrite(log, "[12:01:04] c\r\n", error)) << "written while the second holds";
    // At 73, past 12:01:10, entry 2 lets go and writing works again.
    EXPECT_EQ(Kinds(table.Tick(SecondsAfter(made, 73))), std::vector{BlockEventKind::Released});
    EXPECT_TRUE(platform::AppendSharedWrite(log, "[12:01:14] d\r\n", error)) << error.message();
    EXPECT_EQ(table.HeldCount(), 0);
}

TEST(BlockFileTableTest, RealMissingLogFailsWithoutBeingCreated) {
    marlox::testing::TempDir temp;
    const auto log = temp.Path() / "gone" / "Log.txt";
    BlockFileTable table;
    table.Add(log, At(12, 0, 0));
    const auto events = table.Tick(At(12, 0, 3));
    ASSERT_EQ(Kinds(events), std::vector{BlockEventKind::OpenFailed});
    EXPECT_EQ(events[0].error, std::errc::no_such_file_or_directory);
    // Opening a log to hold it must not create the missing file or its folder.
    EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace marlox
