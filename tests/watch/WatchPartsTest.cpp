// The watch's small parts: its lines, its counters, its schedule and its
// conversion to Unix time.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "accounts/ActionKinds.h"
#include "support/CaseName.h"
#include "watch/ActionTotals.h"
#include "watch/UnixTime.h"
#include "watch/WatchEvent.h"
#include "watch/WatchSchedule.h"

namespace marlox::watch {
namespace {

// ------------------------------------------------------------- lines

struct LineCase {
    const char* name;
    WatchEvent event;
    std::string line;
};

// gtest prints a parameter through this overload, so failure messages name the case instead of
// dumping the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class WatchEventLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(WatchEventLineTest, IsTheMomentThenWhatHappened) {
    EXPECT_EQ(WatchEventLine(GetParam().event), GetParam().line);
}

// The expected lines below show this moment formatted as 2016-06-16T09:05:07.
const TDateTime kMoment = EncodeDate(2016, 6, 16) + EncodeTime(9, 5, 7);

INSTANTIATE_TEST_SUITE_P(
    Kinds, WatchEventLineTest,
    ::testing::Values(
        LineCase{"Limit",
                 {WatchEventKind::Limit, kMoment, "Вася", {0, 0, 0, 1001, 2, 30}, ""},
                 "2016-06-16T09:05:07 limit Вася follows=1001 unfollows=2 likes=30"},
        LineCase{"Held", {WatchEventKind::Held, kMoment, "a", {}, ""}, "2016-06-16T09:05:07 held a"},
        LineCase{"Released", {WatchEventKind::Released, kMoment, "a", {}, ""}, "2016-06-16T09:05:07 released a"},
        LineCase{"OpenFailed",
                 {WatchEventKind::OpenFailed, kMoment, "a", {}, "busy"},
                 "2016-06-16T09:05:07 open failed a: busy"},
        LineCase{"Unreadable",
                 {WatchEventKind::Unreadable, kMoment, "a", {}, "denied"},
                 "2016-06-16T09:05:07 unreadable a: denied"},
        LineCase{"Readable", {WatchEventKind::Readable, kMoment, "a", {}, ""}, "2016-06-16T09:05:07 readable a"}),
    testing::CaseName<LineCase>);

// Four block events become three lines, because the cleared failure is dropped. Held and released
// appear under the names b and a. The failed open, whose entry is -1 and whose folder c is not
// among the names, keeps its path, and its error is described in words.
TEST(LockWatchEventsTest, NamesTheEntrysAccountAndLeavesClearedFailuresOut) {
    const std::vector<BlockEvent> events{
        {BlockEventKind::FailureCleared, 1, "/x/b/Log.txt", 1, {}, 0},
        {BlockEventKind::Held, 1, "/x/b/Log.txt", 1, {}, 0},
        {BlockEventKind::OpenFailed, 2, "/x/c/Log.txt", -1, std::make_error_code(std::errc::operation_would_block), 0},
        {BlockEventKind::Released, 3, "/x/a/Log.txt", 0, {}, 0},
    };
    std::vector<std::string> lines;
    for (const WatchEvent& event : LockWatchEvents(events, kMoment, {"a", "b"})) lines.push_back(WatchEventLine(event));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "2016-06-16T09:05:07 held b",
                         "2016-06-16T09:05:07 open failed /x/c/Log.txt: the log is open for writing by another program",
                         "2016-06-16T09:05:07 released a"}));
}

// ------------------------------------------------------------- totals

// Follows in the records after each read, whether the read was fresh, and the
// total after it.
struct TotalsCase {
    const char* name;
    std::vector<std::pair<int, bool>> reads;
    std::uint64_t total;
};

void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.name; }

class ActionTotalsTest : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(ActionTotalsTest, GrowWithTheLogAndNeverFall) {
    ActionTotals totals;
    std::uint64_t before = 0;
    // Yesterday's record holds 1 follow and today's holds follows minus 1. With DateCount 1 both
    // records are in use, so the records sum to exactly follows.
    for (const auto& [follows, fresh] : GetParam().reads) {
        TAccounts account;
        TDayEvents yesterday, today;
        yesterday.countAdd = 1;
        today.countAdd = follows - 1;
        today.countLike = 4;
        account.Events = {yesterday, today};
        account.DateCount = 1;
        totals.Update(account, fresh);
        // After every read, the total must be at least what it was before that read.
        EXPECT_GE(totals.Totals()[IndexOf(ActionKind::Follow)], before);
        before = totals.Totals()[IndexOf(ActionKind::Follow)];
    }
    EXPECT_EQ(before, GetParam().total);
}

// Traces of the cases: 5, 8, 8, 9 ends at 9. In 5, 4, 5, 6, the fall to 4 adds nothing, the return
// to 5 is already counted, and 6 adds 1. In 5, fresh 2, 3, the fresh read adds 2 to reach 7, and 3
// then adds 1 to reach 8. In 5, fresh 1, the total ends at 6.
INSTANTIATE_TEST_SUITE_P(
    Reads, ActionTotalsTest,
    ::testing::Values(TotalsCase{"FirstReadCountsTheWholeLog", {{5, false}}, 5},
                      TotalsCase{"GrowthAddsTheDifference", {{5, false}, {8, false}, {8, false}, {9, false}}, 9},
                      // An unfinished line taken back, then the complete line: counted once.
                      TotalsCase{
                          "ACountTakenBackIsNotCountedTwice", {{5, false}, {4, false}, {5, false}, {6, false}}, 6},
                      TotalsCase{"AFreshReadAddsWhatTheNewLogHolds", {{5, false}, {2, true}, {3, false}}, 8},
                      TotalsCase{"AFreshReadOfAnEmptyLogAddsNothing", {{5, false}, {1, true}}, 6}),
    testing::CaseName<TotalsCase>);

TEST(CountInRecordsTest, SumsEveryRecordInUseByKind) {
    TAccounts account;
    // The last three fields of each record are counted. With the first two records in use, the
    // sums are 1+10, 2+20 and 3+30, while the hundreds are left out.
    account.Events = {{0, 0, 0, 1, 2, 3}, {0, 1, 0, 10, 20, 30}, {0, 2, 0, 100, 200, 300}};
    account.DateCount = 1;  // the third record is not in use
    EXPECT_EQ(CountInRecords(account), (KindTotals{11, 22, 33}));
}

// ------------------------------------------------------------- schedule

// Moments (seconds from the start) the schedule is asked at, and what it
// hands out there; the cycle's interval is 12 seconds.
struct ScheduleStep {
    int second;
    bool cycle;
    bool lockTick;
};

// Traced: the first Take at 0 hands out the cycle and a second Take at once gets nothing. Ticks
// come at multiples of 5 and cycles at 12 and 24. After the gap from 25 to 85, a single Take gives
// one cycle and one tick. The rhythm then restarts from 85, with ticks at 90 and 95 and the next
// cycle at 97.
TEST(WatchScheduleTest, CyclesAtOnceAndEveryIntervalTicksEveryFiveSecondsAndSkipsMissedTurns) {
    const std::vector<ScheduleStep> steps{
        {0, true, false},
        {0, false, false},
        {4, false, false},
        {5, false, true},
        {9, false, false},
        {10, false, true},
        {12, true, false},
        {15, false, true},
        {24, true, true},
        {25, false, true},
        // Asleep for a minute: one turn of each, then the rhythm from there.
        {85, true, true},
        {89, false, false},
        {90, false, true},
        {97, true, true},
    };
    // Times are built from a fixed steady_clock point, so the test never waits on real time.
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    WatchSchedule schedule(start, std::chrono::seconds(12));
    for (const ScheduleStep& step : steps) {
        const DueWork due = schedule.Take(start + std::chrono::seconds(step.second));
        EXPECT_EQ(due.cycle, step.cycle) << "at " << step.second << " s";
        EXPECT_EQ(due.lockTick, step.lockTick) << "at " << step.second << " s";
    }
    // After 97, the next tick is at 100 and the next cycle at 109, so NextDue gives the earlier of
    // the two.
    EXPECT_EQ(schedule.NextDue(), start + std::chrono::seconds(100));
}

// ------------------------------------------------------------- Unix time

TEST(UnixSecondsOfLocalTest, GivesBackTheSecondTheLocalClockShowed) {
    // Each Unix second is turned into local calendar fields and encoded again. The round trip must
    // give back the same second in whatever time zone the test runs.
    for (const std::time_t unix : {std::time_t{1466067600}, std::time_t{1483228799}, std::time_t{1500000000}}) {
        const std::tm* local = std::localtime(&unix);
        ASSERT_NE(local, nullptr);
        // tm_year counts from 1900 and tm_mon from 0, hence the added 1900 and 1.
        const TDateTime moment = EncodeDate(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday) +
                                 EncodeTime(local->tm_hour, local->tm_min, local->tm_sec);
        EXPECT_EQ(UnixSecondsOfLocal(moment), static_cast<double>(unix)) << unix;
    }
}

// A moment of 0 gives an empty result rather than a time.
TEST(UnixSecondsOfLocalTest, NoMomentHasNoTime) { EXPECT_FALSE(UnixSecondsOfLocal(0)); }

}  // namespace
}  // namespace marlox::watch
