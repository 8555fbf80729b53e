// The watch's cycle over real logs in a folder of the test's own, with a
// clock and a lock opener of the test's: alerts, holds, reads that fail,
// counters, one line per change.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "watch/UnixTime.h"
#include "watch/WatchTestSupport.h"

namespace marlox {
namespace {

using testing::Actions;
using testing::Header;
using testing::kFollow;
using testing::kLike;
using testing::kUnfollow;
using testing::Lines;
using testing::WatchBench;
using Strings = std::vector<std::string>;

// Finds an account's figures by a linear search over the snapshot and throws rather than return
// nothing, so a missing account fails the test with its name. The reference points into
// `snapshot`, so it is valid only while that snapshot lives: calls on a temporary must use it
// within the same expression, as most checks here do, or copy it.
const watch::AccountFigures& FiguresOf(const watch::WatchSnapshot& snapshot, const std::string& account) {
    for (const watch::AccountFigures& figures : snapshot.accounts) {
        if (figures.account == account) return figures;
    }
    throw std::runtime_error("no figures for " + account);
}

// Ticks every 5 seconds for `seconds`; the lines they told.
Strings TickFor(WatchBench& bench, watch::AccountWatch& watch, int seconds) {
    Strings lines;
    // Counts whole 5-second steps, for example 60 gives twelve ticks and 5 gives one. Each step
    // moves the clock before `TickLocks`, so a tick always sees the new time.
    for (int passed = 5; passed <= seconds; passed += 5) {
        bench.Advance(5);
        for (const std::string& line : Lines(watch.TickLocks())) lines.push_back(line);
    }
    return lines;
}

// ------------------------------------------------------------- alerts

TEST(AccountWatchTest, AlertsOncePerAccountUntilItsMarkClearsAndAgainAfter) {
    WatchBench bench;
    bench.WriteLog("a", Header() + Actions(kFollow, 3, 12, 0, 0));
    bench.WriteLog("b", Header() + Actions(kFollow, 1, 12, 0, 0));
    auto watch = bench.MakeWatch(false);

    // The three follows are stamped one second apart from 12:00:00, so at 12:00:30 they are recent
    // enough to count and reach the limit, while account b's single follow does not.
    bench.SetTime(12, 0, 30);
    EXPECT_EQ(Lines(watch->RunCycle().events), Strings{"limit a follows=3 unfollows=0 likes=0"});
    EXPECT_TRUE(FiguresOf(watch->Snapshot(), "a").overLimit);
    // Three later cycles inside the same window must stay silent, since the mark is already
    // standing.
    for (int cycle = 0; cycle < 3; ++cycle) {
        bench.Advance(20);
        EXPECT_TRUE(watch->RunCycle().events.empty()) << "cycle " << cycle << ": the alert came again";
    }

    // The last follow is more than 3 minutes old: the mark clears, silently.
    bench.SetTime(12, 3, 10);
    EXPECT_TRUE(watch->RunCycle().events.empty());
    EXPECT_FALSE(FiguresOf(watch->Snapshot(), "a").overLimit);

    // The four follows of today, not only the new one, are counted in the second alert, and the
    // likes ride along in the same line.
    bench.AppendLog("a", Actions(kFollow, 1, 12, 3, 15) + Actions(kLike, 3, 12, 3, 16));
    bench.SetTime(12, 3, 30);
    EXPECT_EQ(Lines(watch->RunCycle().events), Strings{"limit a follows=4 unfollows=0 likes=3"});
    // `false` in `MakeWatch` is the stop-on-limit switch, so no hold may ever have been taken.
    EXPECT_FALSE(watch->Locks().BlockCount()) << "held without --stop-on-limit";
}

// ------------------------------------------------------------- holds

TEST(AccountWatchTest, StopOnLimitHoldsTheLogAMinuteWithOneLinePerChange) {
    WatchBench bench;
    bench.WriteLog("a", Header() + Actions(kUnfollow, 3, 12, 0, 0));
    auto watch = bench.MakeWatch(true);

    bench.SetTime(12, 0, 30);
    // With stop-on-limit the hold is taken in the same cycle as the alert, and its line follows
    // the alert's.
    EXPECT_EQ(Lines(watch->RunCycle().events), (Strings{"limit a follows=0 unfollows=3 likes=0", "held a"}));
    EXPECT_EQ(bench.Holds().OpenHolds(bench.LogOf("a")), 1);
    EXPECT_TRUE(FiguresOf(watch->Snapshot(), "a").logHeld);

    // Held until the first tick more than 60 seconds on, told once.
    EXPECT_TRUE(TickFor(bench, *watch, 60).empty());
    EXPECT_EQ(bench.Holds().OpenHolds(bench.LogOf("a")), 1);
    EXPECT_EQ(TickFor(bench, *watch, 5), Strings{"released a"});
    EXPECT_EQ(bench.Holds().OpenHolds(bench.LogOf("a")), 0);
    EXPECT_FALSE(FiguresOf(watch->Snapshot(), "a").logHeld);
    EXPECT_TRUE(TickFor(bench, *watch, 60).empty());
    // `BlockCount` counts holds taken, so it staying at 1 shows the still-standing mark took no
    // second hold after release.
    EXPECT_EQ(watch->Locks().BlockCount(), 1) << "the standing mark must not hold the log again";
}

TEST(AccountWatchTest, AHoldThatCannotBeTakenIsToldOnceAndTakenWhenItCan) {
    WatchBench bench;
    bench.WriteLog("a", Header() + Actions(kLike, 3, 12, 0, 0));
    // Every attempt to hold a's log now fails with "try again" until `Heal` is called.
    bench.Holds().FailWith(bench.LogOf("a"), std::make_error_code(std::errc::resource_unavailable_try_again));
    auto watch = bench.MakeWatch(true);

    bench.SetTime(12, 0, 30);
    EXPECT_EQ(Lines(watch->RunCycle().events),
              (Strings{"limit a follows=0 unfollows=0 likes=3",
                       "open failed a: the log is open for writing by another program"}));
    // Four ticks retry the hold in silence, because the failure was already told.
    EXPECT_TRUE(TickFor(bench, *watch, 20).empty()) << "a failure repeated at every tick";
    bench.Holds().Heal(bench.LogOf("a"));
    // The retry happens in `TickLocks`, so the first tick after healing takes the hold and tells
    // it.
    EXPECT_EQ(TickFor(bench, *watch, 5), Strings{"held a"});
}

TEST(AccountWatchTest, ReleaseAllLetsHeldLogsGoAtOnce) {
    WatchBench bench;
    bench.WriteLog("a", Header() + Actions(kFollow, 3, 12, 0, 0));
    bench.WriteLog("b", Header() + Actions(kFollow, 3, 12, 0, 0));
    auto watch = bench.MakeWatch(true);
    bench.SetTime(12, 0, 30);
    watch->RunCycle();
    ASSERT_EQ(watch->Locks().HeldCount(), 2);

    // One second on is well inside the minute, so the release comes from `ReleaseAll` and not from
    // the timer.
    bench.Advance(1);
    Strings released = Lines(watch->ReleaseAll());
    std::sort(released.begin(), released.end());  // in the order the folders were found
    EXPECT_EQ(released, (Strings{"released a", "released b"}));
    EXPECT_EQ(bench.Holds().OpenHolds(bench.LogOf("a")) + bench.Holds().OpenHolds(bench.LogOf("b")), 0);
    // Nothing is held any more, so a second call has nothing to release and tells nothing.
    EXPECT_TRUE(watch->ReleaseAll().empty());
}

// ------------------------------------------------------------- reads

TEST(AccountWatchTest, AnUnreadableLogIsToldOncePerChangeAndHoldsUpNoOther) {
    WatchBench bench;
    bench.WriteLog("a", Header() + Actions(kFollow, 1, 11, 0, 0));
    bench.WriteLog("b", Header() + Actions(kFollow, 2, 11, 0, 0));
    // Reads of a's log fail with permission denied, while b's stay readable.
    bench.FailReads("a", std::make_error_code(std::errc::permission_denied));
    auto watch = bench.MakeWatch(false);

    const Strings first = Lines(watch->RunCycle().events);
    ASSERT_EQ(first.size(), 1u);
    // The message text comes from `platform::ErrorText`, so the test stays independent of the
    // platform's wording.
    EXPECT_EQ(first[0], "unreadable a: " + platform::ErrorText(std::make_error_code(std::errc::permission_denied)));
    EXPECT_EQ(FiguresOf(watch->Snapshot(), "b").today[0], 2) << "the other account was not read";

    for (int cycle = 0; cycle < 3; ++cycle) {
        bench.Advance(15);
        EXPECT_TRUE(watch->RunCycle().events.empty()) << "cycle " << cycle << ": told again";
    }
    // One failure in the first cycle plus one in each of the three later ones gives 4: a failing
    // log is retried and counted every cycle, though told once.
    EXPECT_EQ(FiguresOf(watch->Snapshot(), "a").readFailures, 4u);

    bench.HealReads("a");
    bench.Advance(15);
    // Recovery is a change too and is told once, and a's single follow is then counted.
    EXPECT_EQ(Lines(watch->RunCycle().events), Strings{"readable a"});
    const watch::AccountFigures a = FiguresOf(watch->Snapshot(), "a");
    EXPECT_EQ(a.today[0], 1);
    // The failure counter is cumulative and keeps its value after the log reads again.
    EXPECT_EQ(a.readFailures, 4u) << "a counter of failures fell";
}

TEST(AccountWatchTest, ALineThatDoesNotParseMakesTheLogUnreadable) {
    WatchBench bench;
    // The third line's minutes field holds a non-digit, so the log cannot be parsed.
    bench.WriteLog("a", Header() + Actions(kFollow, 1, 11, 0, 0) + "[11:0x:01] " + std::string(kFollow) + '\n');
    auto watch = bench.MakeWatch(false);
    const Strings lines = Lines(watch->RunCycle().events);
    ASSERT_EQ(lines.size(), 1u);
    // `rfind` from position 0 returning 0 checks that the line starts with the prefix.
    EXPECT_EQ(lines[0].rfind("unreadable a: line 2", 0), 0u) << lines[0];
    EXPECT_EQ(FiguresOf(watch->Snapshot(), "a").readFailures, 1u);
}

TEST(AccountWatchTest, ReadsOnlyLogsThatChangedAndKeepsTheTenSecondRule) {
    WatchBench bench;
    bench.WriteLog("a", Header() + Actions(kFollow, 1, 11, 0, 0));
    bench.WriteLog("b", Header() + Actions(kFollow, 1, 11, 0, 0));
    auto watch = bench.MakeWatch(false);
    // `readSeconds` has one entry per log read in the cycle, so two here means both logs were
    // read.
    EXPECT_EQ(watch->RunCycle().readSeconds.size(), 2u);

    bench.Advance(30);
    EXPECT_TRUE(watch->RunCycle().readSeconds.empty()) << "an unchanged log was read again";

    bench.AppendLog("a", Actions(kFollow, 1, 11, 1, 0));
    // The clock is still 30 seconds past the last read, so the grown log is read at once.
    EXPECT_EQ(watch->RunCycle().readSeconds.size(), 1u);
    EXPECT_EQ(FiguresOf(watch->Snapshot(), "a").today[0], 2);

    // Read again within 10 seconds of the last read: the window's reader waits.
    bench.AppendLog("a", Actions(kFollow, 1, 11, 2, 0));
    // At 35 seconds only 5 have passed since the read at 30, so the change waits; at 41 the wait
    // is over and the third follow is counted.
    bench.Advance(5);
    EXPECT_TRUE(watch->RunCycle().readSeconds.empty());
    EXPECT_EQ(FiguresOf(watch->Snapshot(), "a").today[0], 2);
    bench.Advance(6);
    EXPECT_EQ(watch->RunCycle().readSeconds.size(), 1u);
    EXPECT_EQ(FiguresOf(watch->Snapshot(), "a").today[0], 3);
}

TEST(AccountWatchTest, FindsAccountsThatAppearLater) {
    WatchBench bench;
    bench.WriteLog("a", Header() + Actions(kFollow, 1, 11, 0, 0));
    auto watch = bench.MakeWatch(false);
    EXPECT_EQ(watch->RunCycle().accountsAdded, 1);

    // A folder name outside ASCII must be found and reported under the same name.
    bench.WriteLog("Вася", Header() + Actions(kLike, 2, 11, 0, 0));
    bench.Advance(60);
    // `accountsAdded` counts only accounts new in this cycle, hence 1 again and not 2.
    EXPECT_EQ(watch->RunCycle().accountsAdded, 1);
    const watch::WatchSnapshot snapshot = watch->Snapshot();
    ASSERT_EQ(snapshot.accounts.size(), 2u);
    // Index 2 is likes, matching the follows, unfollows, likes order of the alert lines.
    EXPECT_EQ(FiguresOf(snapshot, "Вася").today[2], 2);
}

// ------------------------------------------------------------- figures

// The log's state before each cycle, and the figures of follows after it:
// today's count follows the log, the total never falls.
struct TotalsStep {
    // Label printed when a check of this step fails.
    const char* what;
    bool rewrite;  // the log is replaced by `text` (else `text` is appended)
    std::string text;
    // Expected `today[0]`, the follows counted for today after the cycle.
    std::int64_t today;
    // Expected `total[0]`, which must never fall.
    std::uint64_t total;
};

TEST(AccountWatchTest, TotalsNeverFallAcrossATruncatedLogWhileTodayFollowsTheLog) {
    // Traced: 3 then 3+2=5; truncation drops today to 1 while the total adds it to 5 for 6; 1+2=3
    // today against 6+2=8; emptying gives 0 today and keeps 8.
    const std::vector<TotalsStep> steps{
        {"first read", true, Header() + Actions(kFollow, 3, 11, 0, 0), 3, 3},
        {"grown", false, Actions(kFollow, 2, 11, 1, 0), 5, 5},
        {"truncated", true, Header() + Actions(kFollow, 1, 11, 2, 0), 1, 6},
        {"grown after", false, Actions(kFollow, 2, 11, 3, 0), 3, 8},
        {"emptied", true, "", 0, 8},
    };
    WatchBench bench;
    // Limits of 1000 keep alerts and holds out of the way.
    auto watch = bench.MakeWatch(false, {1000, 1000, 1000});
    for (const TotalsStep& step : steps) {
        if (step.rewrite) {
            bench.WriteLog("a", step.text);
        } else {
            bench.AppendLog("a", step.text);
        }
        // Fifteen seconds per step clears the ten-second wait between reads of the same log.
        bench.Advance(15);
        watch->RunCycle();
        const watch::AccountFigures a = FiguresOf(watch->Snapshot(), "a");
        EXPECT_EQ(a.today[0], step.today) << step.what;
        EXPECT_EQ(a.total[0], step.total) << step.what;
        EXPECT_EQ(a.total[1] + a.total[2], 0u) << step.what;
    }
}

TEST(AccountWatchTest, TodayIsZeroForAnOlderDayAndLastActionsAreUnixTimeOrAbsent) {
    WatchBench bench;
    // The header carries an earlier day, so nothing counts for today while the totals still take
    // the four unfollows.
    bench.WriteLog("a", "------- Запуск от 09:00 15.06.2016\n" + Actions(kUnfollow, 4, 10, 0, 0));
    auto watch = bench.MakeWatch(false);
    watch->RunCycle();
    const watch::AccountFigures a = FiguresOf(watch->Snapshot(), "a");
    EXPECT_EQ(a.today, (std::array<std::int64_t, 3>{0, 0, 0}));
    EXPECT_EQ(a.total, (std::array<std::uint64_t, 3>{0, 4, 0}));
    EXPECT_FALSE(a.lastAction[0]);
    EXPECT_FALSE(a.lastAction[2]);
    ASSERT_TRUE(a.lastAction[1]);
    // The last of four unfollows stamped a second apart from 10:00:00 is at 10:00:03, converted
    // from local time on the header's date.
    EXPECT_EQ(*a.lastAction[1], *watch::UnixSecondsOfLocal(EncodeDate(2016, 6, 15) + EncodeTime(10, 0, 3)));
}

TEST(AccountWatchTest, LimitsBelowOneCountAsOne) {
    WatchBench bench;
    // Zero and negative limits are raised to 1, and a positive limit is kept as given.
    auto watch = bench.MakeWatch(false, {0, -5, 7});
    EXPECT_EQ(watch->Snapshot().limits, (DailyLimits{1, 1, 7}));
}

}  // namespace
}  // namespace marlox
